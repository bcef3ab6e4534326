// Starts the game on the canvas once its pictures and sounds are in the game's file
// system, fits the canvas to the window, turns touches and the touch buttons into the
// game's mouse and keys, keeps the record of best waves in the browser's storage and
// lists it, and says in plain words on the page when the game cannot run or has ended.
'use strict';

(function () {
  const dataFiles = [
  @DATA_LIST@
  ];
  const fieldWidth = 640;
  const fieldHeight = 480;
  // The folder of the player's own files, kept in the browser's IndexedDB.
  const playerFolder = '/player';
  const longPressMs = 500;
  const tapSlop = 10;  // CSS pixels a finger may wander and still tap or long-press
  const storageWaitMs = 10000;  // the longest the storage may take to answer

  const canvas = document.getElementById('canvas');
  const stage = document.getElementById('stage');
  const notice = document.getElementById('notice');
  const noticeText = document.getElementById('notice-text');
  const again = document.getElementById('again');
  const help = document.getElementById('help');
  const showHelp = document.getElementById('show-help');
  const bestList = document.getElementById('best-list');
  const storageLine = document.getElementById('storage');
  // The game, or a measuring harness given with its arguments and environment.
  const program = document.currentScript.dataset;
  const isGame = !program.program;
  let ended = false;

  function showNotice(text, offerAgain) {
    if (ended) return;
    ended = true;
    canvas.hidden = true;
    // Past the door the game's own buttons have nothing left to do.
    for (const element of document.querySelectorAll('#buttons .touch')) element.classList.add('gone');
    noticeText.textContent = text;
    again.hidden = !offerAgain;
    notice.hidden = false;
    if (offerAgain) again.focus();
  }
  again.addEventListener('click', () => location.reload());

  // The page's layout: a small screen keeps the help behind its button, and held
  // sideways it puts the buttons and the lists beside the field rather than below.
  const gap = 8;
  const sideWidth = 200;  // the least room the column beside the field needs
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const width = window.innerWidth;
    const height = window.innerHeight;
    const small = width < 720 || height < 560;
    const beside = small && width > height;
    document.body.classList.toggle('small', small);
    document.body.classList.toggle('beside', beside);
    let roomX = width - 2 * gap;
    let roomY = height - 2 * gap;
    if (beside) roomX -= sideWidth + gap;
    else if (small) roomY = Math.min(roomY, height * 0.6);
    else roomY -= help.offsetHeight + gap;
    // Device pixels per field pixel. A whole multiple keeps every field pixel the same
    // size; where the largest one would leave the field under 55 % of a small screen's
    // width, the largest size that fits is worth its uneven pixels.
    const fit = Math.min((roomX * ratio) / fieldWidth, (roomY * ratio) / fieldHeight);
    const whole = Math.floor(fit);
    const scale = whole >= 1 && (!small || (whole * fieldWidth) / ratio >= 0.55 * width) ? whole : fit;
    canvas.style.width = Math.floor(fieldWidth * scale) / ratio + 'px';
    canvas.style.height = Math.floor(fieldHeight * scale) / ratio + 'px';
  }

  // The touch buttons show on a device with a touch screen, or after its first touch;
  // the game's words then name them rather than the keys.
  let touchControls = false;
  function tellTouchControls() {
    if (touchControls && window.Module && Module._vexmarch_touch_buttons_shown) Module._vexmarch_touch_buttons_shown();
  }
  function showTouchControls() {
    for (const element of document.querySelectorAll('.touch')) element.hidden = false;
    fitCanvas();
    if (!touchControls) {
      touchControls = true;
      tellTouchControls();
    }
  }
  if (window.matchMedia('(any-pointer: coarse)').matches || navigator.maxTouchPoints > 0)
    showTouchControls();
  fitCanvas();
  window.addEventListener('resize', fitCanvas);
  showHelp.addEventListener('click', () => {
    const shown = help.classList.toggle('shown');
    showHelp.setAttribute('aria-expanded', String(shown));
  });

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    showNotice('This browser cannot run WebAssembly, which Vexmarch needs. ' +
               'A current version of any major browser can.', false);
    return;
  }

  // The game's sound starts with the first click or key on the page (SDL waits for it).
  canvas.addEventListener('pointerdown', () => canvas.focus());
  canvas.addEventListener('keydown', (event) => {
    if (event.code === 'Space') event.preventDefault();  // the page would scroll
  });
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());

  // The game reads the mouse and keys from the canvas's own events: touches and the
  // touch buttons are turned into those.
  function mouse(type, x, y, button) {
    canvas.dispatchEvent(new MouseEvent(type, {
      clientX: x, clientY: y, screenX: x, screenY: y, button: button,
      buttons: type === 'mousedown' ? 1 << (button === 2 ? 1 : 0) : 0,
      bubbles: true, cancelable: true, view: window,
    }));
  }
  function click(x, y, button) {
    mouse('mousemove', x, y, 0);
    mouse('mousedown', x, y, button);
    mouse('mouseup', x, y, button);
  }
  const keys = {
    speed: { key: ' ', code: 'Space', keyCode: 32 },
    pause: { key: 'Escape', code: 'Escape', keyCode: 27 },
    sound: { key: 's', code: 'KeyS', keyCode: 83 },
    end: { key: 'q', code: 'KeyQ', keyCode: 81 },
    music: { key: 'm', code: 'KeyM', keyCode: 77 },
  };
  function key(type, which) {
    const event = new KeyboardEvent(type, {
      key: which.key, code: which.code, bubbles: true, cancelable: true, view: window,
    });
    // The game's key handler still reads the old key number.
    Object.defineProperty(event, 'keyCode', { value: which.keyCode });
    Object.defineProperty(event, 'which', { value: which.keyCode });
    canvas.dispatchEvent(event);
  }

  // On a small screen the field's 32-pixel buttons and cells are narrower than a thumb.
  // A finger held on the field shows a loupe beside it, the field around the aimed point
  // enlarged with a cross on it, and a finger that slides moves that point more slowly
  // than itself, so that every target takes a thumb's width of sliding and of loupe.
  const thumbPx = 48;  // CSS pixels: what platforms ask of a target for a finger
  const loupeShowMs = 120;  // a quick tap shows no loupe
  const loupe = document.getElementById('loupe');
  const loupeContext = loupe.getContext('2d');
  // CSS pixels of finger for one field pixel of aim: 1 where targets are thumb-sized.
  function aimGain() {
    return Math.max(1, thumbPx / (32 * (canvas.getBoundingClientRect().width / fieldWidth)));
  }
  function drawLoupe() {
    if (!touch || touch.done || touch.gain <= 1) {
      loupe.hidden = true;
      return;
    }
    requestAnimationFrame(drawLoupe);
    if (!touch.moved && performance.now() - touch.since < loupeShowMs) return;
    const box = canvas.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    const size = 3 * thumbPx;
    const shown = size / (touch.gain * box.width / fieldWidth);  // field pixels across
    const fieldX = ((touch.x - box.left) * fieldWidth) / box.width;
    const fieldY = ((touch.y - box.top) * fieldWidth) / box.width;
    if (loupe.width !== Math.round(size * ratio)) loupe.width = loupe.height = Math.round(size * ratio);
    loupeContext.imageSmoothingEnabled = false;
    loupeContext.fillStyle = '#000';
    loupeContext.fillRect(0, 0, loupe.width, loupe.height);
    loupeContext.drawImage(canvas, fieldX - shown / 2, fieldY - shown / 2, shown, shown,
                           0, 0, loupe.width, loupe.height);
    const middle = loupe.width / 2;
    loupeContext.strokeStyle = '#ffe040';
    loupeContext.lineWidth = Math.max(1, ratio);
    loupeContext.beginPath();
    loupeContext.moveTo(middle, middle - 12 * ratio);
    loupeContext.lineTo(middle, middle + 12 * ratio);
    loupeContext.moveTo(middle - 12 * ratio, middle);
    loupeContext.lineTo(middle + 12 * ratio, middle);
    loupeContext.stroke();
    // Above the thumb, or below it near the top of the screen.
    const above = touch.fingerY - size - thumbPx;
    loupe.style.top = (above >= 0 ? above : touch.fingerY + thumbPx) + 'px';
    loupe.style.left = Math.min(Math.max(0, touch.fingerX - size / 2), window.innerWidth - size) + 'px';
    loupe.hidden = false;
  }

  // A tap is the left button where the finger lifts (at the loupe's cross); a long press
  // without moving, or a second finger, is the right button. The touches stop here,
  // before the canvas, so that SDL does not make mouse presses of its own from them.
  let touch = null;  // the finger that began the gesture
  function ownTouch(list) {
    for (const t of list) if (touch && t.identifier === touch.id) return t;
    return null;
  }
  function rightClick() {
    clearTimeout(touch.timer);
    touch.done = true;
    loupe.hidden = true;
    click(touch.x, touch.y, 2);
  }
  // A touch the browser already scrolls with cannot be cancelled, and saying so would
  // only fill the console.
  function keepTouch(event) {
    if (event.cancelable) event.preventDefault();
    event.stopPropagation();
  }
  stage.addEventListener('touchstart', (event) => {
    keepTouch(event);
    showTouchControls();
    canvas.focus();
    if (touch) {
      if (!touch.done) rightClick();
      return;
    }
    const t = event.changedTouches[0];
    touch = { id: t.identifier, x: t.clientX, y: t.clientY, startX: t.clientX, startY: t.clientY,
              fingerX: t.clientX, fingerY: t.clientY, gain: aimGain(), since: performance.now(),
              moved: false, done: false, timer: 0 };
    mouse('mousemove', touch.x, touch.y, 0);
    touch.timer = setTimeout(rightClick, longPressMs);
    requestAnimationFrame(drawLoupe);
  }, { capture: true, passive: false });
  stage.addEventListener('touchmove', (event) => {
    keepTouch(event);
    const t = ownTouch(event.changedTouches);
    if (!t || touch.done) return;
    touch.fingerX = t.clientX;
    touch.fingerY = t.clientY;
    const box = canvas.getBoundingClientRect();
    touch.x = Math.min(Math.max(touch.startX + (t.clientX - touch.startX) / touch.gain, box.left), box.right - 1);
    touch.y = Math.min(Math.max(touch.startY + (t.clientY - touch.startY) / touch.gain, box.top), box.bottom - 1);
    if (Math.hypot(t.clientX - touch.startX, t.clientY - touch.startY) > tapSlop) {
      clearTimeout(touch.timer);
      touch.moved = true;
    }
    mouse('mousemove', touch.x, touch.y, 0);
  }, { capture: true, passive: false });
  function touchEnd(event) {
    keepTouch(event);
    if (!touch || event.touches.length > 0) return;
    clearTimeout(touch.timer);
    if (!touch.done && event.type === 'touchend') click(touch.x, touch.y, 0);
    touch = null;
    loupe.hidden = true;
  }
  stage.addEventListener('touchend', touchEnd, { capture: true, passive: false });
  stage.addEventListener('touchcancel', touchEnd, { capture: true, passive: false });

  // Speed is held like Space; the others are a press of their key. The canvas keeps the
  // focus, so the keyboard goes on working too.
  const speed = document.getElementById('speed');
  function releaseSpeed() {
    if (!speed.classList.contains('held')) return;
    speed.classList.remove('held');
    key('keyup', keys.speed);
  }
  speed.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    speed.setPointerCapture(event.pointerId);
    speed.classList.add('held');
    key('keydown', keys.speed);
  });
  for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) speed.addEventListener(type, releaseSpeed);
  for (const name of ['pause', 'sound', 'end', 'music']) {
    document.getElementById(name).addEventListener('click', () => {
      key('keydown', keys[name]);
      key('keyup', keys[name]);
      canvas.focus();
    });
  }
  for (const button of document.querySelectorAll('#buttons button'))
    button.addEventListener('contextmenu', (event) => event.preventDefault());

  // What the game says of its play: Pause and Sound show whether they are on, and the
  // buttons that do nothing at the moment (all of them outside play, Speed and Sound while
  // paused, as with their keys) are greyed out.
  function showPlayState(state, soundOn) {
    const pause = document.getElementById('pause');
    const sound = document.getElementById('sound');
    pause.textContent = state === 'paused' ? 'Paused' : 'Pause';
    pause.setAttribute('aria-pressed', String(state === 'paused'));
    sound.textContent = soundOn ? 'Sound on' : 'Sound off';
    sound.setAttribute('aria-pressed', String(soundOn));
    speed.disabled = sound.disabled = state !== 'playing';
    pause.disabled = document.getElementById('end').disabled = state === 'elsewhere';
    if (speed.disabled) releaseSpeed();
  }
  showPlayState('elsewhere', true);
  // The Music button shows the player's choice (M), in play or not; the screen reader
  // hears "Music" and whether it is pressed.
  function showMusicChoice(on, path) {
    const music = document.getElementById('music');
    music.textContent = on ? 'Music on' : 'Music off';
    music.setAttribute('aria-pressed', String(on));
    if (path) storeChoice(path);
  }

  // The record of best waves, as `vexmarch --scores` words it. Its problem line, what the
  // last finished game or the storage had to say of it, and a storage that cannot keep it
  // share one line on the page.
  let storageProblem = '';
  let recordProblem = '';
  let recordNews = '';
  let choiceProblem = '';
  function sayStorage() {
    const text = [storageProblem, recordProblem, recordNews, choiceProblem].filter((line) => line).join(' ');
    storageLine.textContent = text;
    storageLine.hidden = !text;
  }
  // The game's own lines name the record by its path in the page's file system, which
  // means nothing to the player.
  function plainLine(line) {
    const folder = playerFolder + '/vexmarch/';
    let text = line.replace(/^vexmarch: /, '');
    if (text.startsWith(folder)) text = 'your stored record ' + text.slice(folder.length);
    text = text.split(folder).join('');
    return text.charAt(0).toUpperCase() + text.slice(1).replace(/[.]?$/, '.');
  }
  function why(error) {
    if (error && error.name === 'QuotaExceededError') return 'it refused the space';
    return (error && error.message) || String(error);
  }

  // The player's folder lives in memory while the page is open, and in the browser's
  // IndexedDB between visits: one entry a file or folder under its path, as { timestamp,
  // mode, contents }, the layout earlier versions of the page stored, so that their
  // records load.
  const stored = { name: playerFolder, version: 21, entries: 'FILE_DATA' };
  let FS = null;
  let kept = null;  // the open database, once the browser's storage has answered
  let unsaved = false;  // the folder holds a game that the last copy failed to keep
  function asked(request) {
    return new Promise((resolve, reject) => {
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }
  function openStorage() {
    return new Promise((resolve, reject) => {
      const request = indexedDB.open(stored.name, stored.version);
      request.onupgradeneeded = () => {
        const entries = request.result.objectStoreNames.contains(stored.entries)
          ? request.transaction.objectStore(stored.entries)
          : request.result.createObjectStore(stored.entries);
        if (!entries.indexNames.contains('timestamp')) entries.createIndex('timestamp', 'timestamp');
      };
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }
  // Why the game cannot use a stored entry, or '' when it can: a folder, or a file with
  // its bytes.
  function entryFault(path, entry) {
    if (typeof path !== 'string' || !path.startsWith(playerFolder + '/')) return 'a name outside the folder';
    if (!entry || typeof entry.mode !== 'number') return 'no type';
    if (FS.isDir(entry.mode)) return '';
    if (!FS.isFile(entry.mode)) return 'a type that is neither file nor folder';
    if (!(entry.contents instanceof Uint8Array)) return 'no contents';
    return '';
  }
  function clearFolder(folder) {
    for (const name of FS.readdir(folder)) {
      if (name === '.' || name === '..') continue;
      const path = folder + '/' + name;
      if (FS.isDir(FS.stat(path).mode)) {
        clearFolder(path);
        FS.rmdir(path);
      } else {
        FS.unlink(path);
      }
    }
  }
  // Puts the stored copy in place of the folder in memory, unless `wanted` says that
  // nobody waits for it any more. An entry the game cannot use is dropped from the storage
  // with one line, and the folder begins anew without it.
  async function loadFolder(wanted) {
    const entries = kept.transaction(stored.entries, 'readonly').objectStore(stored.entries);
    const [paths, values] = await Promise.all([asked(entries.getAllKeys()), asked(entries.getAll())]);
    if (!wanted()) return;
    clearFolder(playerFolder);
    const dropped = [];
    paths.forEach((path, i) => {  // in the order of their paths: a folder before its files
      const entry = values[i];
      let fault = entryFault(path, entry);
      try {
        if (!fault && FS.isDir(entry.mode)) {
          FS.mkdirTree(path, entry.mode);
        } else if (!fault) {
          FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
          FS.writeFile(path, entry.contents);
        }
        if (!fault) {
          // A time that is no date would make every later copy fail.
          const time = entry.timestamp instanceof Date && !isNaN(entry.timestamp) ? +entry.timestamp : Date.now();
          FS.chmod(path, entry.mode);
          FS.utime(path, time, time);
        }
      } catch (error) {
        fault = why(error);
      }
      if (fault) dropped.push({ path, fault });
    });
    if (!dropped.length) return;
    const dropping = kept.transaction(stored.entries, 'readwrite');
    for (const { path } of dropped) dropping.objectStore(stored.entries).delete(path);
    await new Promise((resolve, reject) => {
      dropping.oncomplete = resolve;
      dropping.onabort = () => reject(dropping.error);
    });
    recordNews = 'The browser\'s storage held ' + dropped.map(({ path, fault }) =>
      `${String(path).split(playerFolder + '/vexmarch/').join('')} with ${fault}`).join(', ') +
      ', which the game cannot read: it was dropped, and your record begins anew.';
    sayStorage();
  }
  // One step of putting entries into the storage: `put` fills it, and it is kept whole
  // or not at all.
  function storeEntries(put) {
    return new Promise((resolve, reject) => {
      const transaction = kept.transaction(stored.entries, 'readwrite');
      transaction.oncomplete = () => resolve();
      transaction.onabort = () => reject(transaction.error || new Error('the browser dropped it'));
      try {
        put(transaction.objectStore(stored.entries));
      } catch (error) {
        reject(error);
        transaction.abort();
      }
    });
  }
  const entryOf = (path) => {
    const stat = FS.stat(path);
    const entry = { timestamp: stat.mtime, mode: stat.mode };
    if (FS.isFile(stat.mode)) entry.contents = FS.readFile(path);
    return entry;
  };
  // Stores the folder as it is now, in one step: every file and folder in it, nothing else.
  function storeFolder() {
    return storeEntries((entries) => {
      entries.clear();
      const walk = (folder) => {
        for (const name of FS.readdir(folder)) {
          if (name === '.' || name === '..') continue;
          const path = folder + '/' + name;
          const entry = entryOf(path);
          entries.put(entry, path);
          if (FS.isDir(entry.mode)) walk(path);
        }
      };
      walk(playerFolder);
    });
  }

  // One tab of the page at a time takes the stored record, adds its game and stores it
  // again, so that games ending in two tabs are both kept. A tab that keeps it longer
  // than the storage may take is passed over.
  function holdRecord() {
    return new Promise((resolve) => {
      let given = false;
      const give = (release) => {
        if (given) return release();
        given = true;
        clearTimeout(timer);
        resolve(release);
      };
      const timer = setTimeout(() => give(() => {}), storageWaitMs);
      if (!navigator.locks) return give(() => {});
      navigator.locks.request('vexmarch-record', () => new Promise(give)).catch(() => give(() => {}));
    });
  }
  let releaseRecord = null;
  let recording = false;  // the game's lines are about the game it records
  // Called by the game before it adds a finished game to the record.
  async function takeStoredRecord() {
    recording = true;
    recordNews = '';
    if (!kept) return;
    releaseRecord = await holdRecord();
    // A folder holding a game the storage refused is newer than the storage.
    if (unsaved) return;
    let waiting = true;
    try {
      await Promise.race([loadFolder(() => waiting), new Promise((resolve, reject) =>
        setTimeout(() => reject(new Error('it did not answer')), storageWaitMs))]);
    } catch (error) {
      storageProblem = 'Your best waves could not be read from this browser\'s storage (' +
                       why(error) + ').';
      sayStorage();
    } finally {
      waiting = false;
    }
  }
  // Called by the game's lines on standard error.
  function printErr(line) {
    console.warn(line);
    if (recording && line.startsWith('vexmarch: ')) recordNews += (recordNews ? ' ' : '') + plainLine(line);
  }

  // Copies the folder into the browser's storage after the game has written it, then lets
  // the other tabs have the record. It runs outside the game's own call, so that nothing
  // the storage throws reaches the game, and a storage that never answers counts as one
  // that failed. The game stays in the folder either way, and the next copy that works
  // stores it.
  let syncs = 0;
  function saveStorage() {
    const release = releaseRecord || (() => {});
    releaseRecord = null;
    if (!kept) return release();
    setTimeout(() => {
      const sync = ++syncs;
      let answered = false;
      const answer = (error) => {
        if (answered) return;
        answered = true;
        clearTimeout(timer);
        release();
        if (sync !== syncs) return;  // a later copy speaks for the record
        storageProblem = error
          ? 'Your best waves could not be stored in this browser (' + why(error) +
            '); this page keeps them until it is closed.'
          : '';
        sayStorage();
      };
      const timer = setTimeout(() => answer(new Error('it did not answer')), storageWaitMs);
      storeFolder().then(() => {
        unsaved = false;
        answer(null);
      }, (error) => {
        unsaved = true;
        answer(error);
      });
    }, 0);
  }
  // Stores the file the game has just written, and the folders above it, and nothing
  // else: another tab may have stored a newer record since this one read it. Like the
  // record's copy it runs outside the game's call, and one that never answers failed.
  function storeFile(path) {
    return storeEntries((entries) => {
      for (let end = path.indexOf('/', playerFolder.length + 1); end > 0; end = path.indexOf('/', end + 1))
        entries.put(entryOf(path.slice(0, end)), path.slice(0, end));
      entries.put(entryOf(path), path);
    });
  }
  function storeChoice(path) {
    if (!kept) return;
    setTimeout(() => {
      let answered = false;
      const answer = (error) => {
        if (answered) return;
        answered = true;
        clearTimeout(timer);
        choiceProblem = error ? 'Your choice of music could not be stored in this browser (' +
                                why(error) + '); it lasts until the page is closed.' : '';
        sayStorage();
      };
      const timer = setTimeout(() => answer(new Error('it did not answer')), storageWaitMs);
      storeFile(path).then(() => answer(null), answer);
    }, 0);
  }

  function showBestWaves(text, problem, written) {
    bestList.textContent = text.trimEnd();
    recordProblem = problem.trim() ? plainLine(problem.trim()) : '';
    recording = false;
    sayStorage();
    if (written) saveStorage();
  }

  // The stored folder is read before the game starts. A browser that refuses storage
  // (as a private window may) leaves the folder in memory: the game plays, and the
  // record lasts while the page is open.
  function mountStorage(Module) {
    FS = Module.FS;
    FS.mkdir(playerFolder);
    // The record and the display choice (the music's, here) lie side by side in it.
    window.ENV.XDG_DATA_HOME = playerFolder;
    window.ENV.XDG_CONFIG_HOME = playerFolder;
    Module.addRunDependency('storage');
    let waiting = true;
    const done = (error) => {
      if (!waiting) return;
      waiting = false;
      clearTimeout(timer);
      if (error) {
        if (kept) kept.close();
        kept = null;
        storageProblem = 'This browser keeps no storage for this page (' + why(error) +
                         '): your best waves last until it is closed.';
        sayStorage();
      }
      Module.removeRunDependency('storage');
    };
    const timer = setTimeout(() => done(new Error('it did not answer')), storageWaitMs);
    openStorage().then((database) => {
      if (!waiting) return database.close();
      kept = database;
      return loadFolder(() => waiting);
    }).then(() => done(null), done);
  }

  // The data files come in one tar file: a 512-byte header before each (its name, and its
  // size in octal), its bytes padded to whole blocks.
  const dataPack = 'data.tar';
  function unpack(bytes) {
    const files = new Map();
    const text = new TextDecoder();
    const field = (header, from, to) => text.decode(header.subarray(from, to)).split('\0')[0];
    for (let at = 0; at + 512 <= bytes.length;) {
      const header = bytes.subarray(at, at + 512);
      const name = field(header, 0, 100);
      if (!name) break;
      const size = parseInt(field(header, 124, 136).trim(), 8);
      // A download cut short keeps no part of a file: the file is then missing, and named.
      if (!(size >= 0) || at + 512 + size > bytes.length) break;
      files.set(name, bytes.subarray(at + 512, at + 512 + size));
      at += 512 + Math.ceil(size / 512) * 512;
    }
    return files;
  }
  const data = fetch(dataPack).then(
    (response) => {
      if (!response.ok) throw new Error(dataPack);
      return response.arrayBuffer();
    },
    () => { throw new Error(dataPack); }
  ).then((bytes) => {
    const files = unpack(new Uint8Array(bytes));
    return dataFiles.map((name) => {
      if (!files.has(name)) throw new Error(name);
      return [name, files.get(name)];
    });
  });

  function installData(Module) {
    Module.addRunDependency('data');
    data.then((files) => {
      for (const [name, bytes] of files) {
        const folder = '/' + name.slice(0, name.lastIndexOf('/'));
        if (!Module.FS.analyzePath(folder).exists) Module.FS.mkdir(folder);
        Module.FS.writeFile('/' + name, bytes);
      }
      Module.removeRunDependency('data');
    }, (error) => {
      showNotice('The game cannot start: its data file ' + error.message +
                 ' is missing from this page.', false);
    });
  }

  // Every file of the page is kept for playing offline, once the game has what it needs.
  // A new build waits while this page runs the build it started with, and the page offers
  // it in a line: taken, it replaces the old one and the page starts again from it.
  // The service worker fetches every file again as it installs, so it waits for the first
  // frame (or a few seconds, should no frame come), not to slow the start.
  const update = document.getElementById('update');
  const keepOfflineLatestMs = 5000;
  let tookUpdate = false;
  let keptOffline = false;
  function keepOffline() {
    if (keptOffline || !isGame || !('serviceWorker' in navigator)) return;
    keptOffline = true;
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (tookUpdate) location.reload();
    });
    navigator.serviceWorker.register('service_worker.js').then((registration) => {
      const offer = () => {
        if (!registration.waiting || !navigator.serviceWorker.controller) return;
        update.hidden = false;
      };
      document.getElementById('take-update').addEventListener('click', () => {
        if (!registration.waiting) return location.reload();
        tookUpdate = true;
        registration.waiting.postMessage('take over');
      });
      registration.addEventListener('updatefound', () => {
        const worker = registration.installing;
        worker.addEventListener('statechange', () => { if (worker.state === 'installed') offer(); });
      });
      offer();
    }).catch((error) => {
      console.warn('vexmarch: the page cannot be kept for playing offline:', error);
    });
  }

  const Module = {
    canvas: canvas,
    arguments: program.arguments ? program.arguments.split(' ') : [],
    preRun: [() => {
      for (const setting of program.env ? program.env.split(' ') : []) {
        const [name, value] = setting.split('=');
        window.ENV[name] = value;
      }
      if (isGame) mountStorage(Module);
      installData(Module);
    }],
    onRuntimeInitialized: () => {
      if (isGame && Module._vexmarch_list_best_waves) Module._vexmarch_list_best_waves();
      tellTouchControls();
      setTimeout(keepOffline, keepOfflineLatestMs);
    },
    frameShown: () => {
      Module.frameShown = null;
      setTimeout(keepOffline, 0);
    },
    showBestWaves: showBestWaves,
    showPlayState: showPlayState,
    showMusicChoice: showMusicChoice,
    takeStoredRecord: takeStoredRecord,
    printErr: printErr,
    onExit: (status) => showNotice(status === 0
      ? 'You left the game. Thank you for playing Vexmarch.'
      : 'The game could not open its window on this page.', true),
    onAbort: (what) => showNotice('The game stopped on an error: ' + what, true),
  };
  window.Module = Module;

  const script = document.createElement('script');
  script.src = program.program || 'vexmarch.js';
  script.onerror = () => showNotice(`The game cannot start: ${script.src} is missing from this page.`, false);
  document.body.appendChild(script);
  canvas.focus();
})();
