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

  // The touch buttons show on a device with a touch screen, or after its first touch.
  function showTouchControls() {
    for (const element of document.querySelectorAll('.touch')) element.hidden = false;
    fitCanvas();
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

  // A tap is the left button where the finger lifts; a long press without moving, or a
  // second finger, is the right button. The touches stop here, before the canvas, so
  // that SDL does not make mouse presses of its own from them.
  let touch = null;  // the finger that began the gesture
  function ownTouch(list) {
    for (const t of list) if (touch && t.identifier === touch.id) return t;
    return null;
  }
  function rightClick() {
    clearTimeout(touch.timer);
    touch.done = true;
    click(touch.x, touch.y, 2);
  }
  stage.addEventListener('touchstart', (event) => {
    event.preventDefault();
    event.stopPropagation();
    showTouchControls();
    canvas.focus();
    if (touch) {
      if (!touch.done) rightClick();
      return;
    }
    const t = event.changedTouches[0];
    touch = { id: t.identifier, x: t.clientX, y: t.clientY, startX: t.clientX, startY: t.clientY,
              done: false, timer: 0 };
    mouse('mousemove', touch.x, touch.y, 0);
    touch.timer = setTimeout(rightClick, longPressMs);
  }, { capture: true, passive: false });
  stage.addEventListener('touchmove', (event) => {
    event.preventDefault();
    event.stopPropagation();
    const t = ownTouch(event.changedTouches);
    if (!t || touch.done) return;
    touch.x = t.clientX;
    touch.y = t.clientY;
    if (Math.hypot(touch.x - touch.startX, touch.y - touch.startY) > tapSlop) clearTimeout(touch.timer);
    mouse('mousemove', touch.x, touch.y, 0);
  }, { capture: true, passive: false });
  function touchEnd(event) {
    event.preventDefault();
    event.stopPropagation();
    if (!touch || event.touches.length > 0) return;
    clearTimeout(touch.timer);
    if (!touch.done && event.type === 'touchend') click(touch.x, touch.y, 0);
    touch = null;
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

  // The record of best waves, as `vexmarch --scores` words it. Its problem line and a
  // storage that cannot keep it share one line on the page.
  let storageProblem = '';
  let recordProblem = '';
  function sayStorage() {
    const text = [storageProblem, recordProblem].filter((line) => line).join(' ');
    storageLine.textContent = text;
    storageLine.hidden = !text;
  }
  // The stored folder's mount, once the browser's storage has answered.
  let storage = null;
  let syncs = 0;
  // Copies the folder into the browser's storage after the game has written it. It runs
  // outside the game's own call, so that nothing the storage throws reaches the game, and
  // a storage that never answers counts as one that failed. The game stays in the folder
  // either way, and the next copy that works stores it.
  function saveStorage() {
    if (!storage) return;
    setTimeout(() => {
      const sync = ++syncs;
      let answered = false;
      const answer = (error) => {
        if (answered) return;
        answered = true;
        clearTimeout(timer);
        if (sync !== syncs) return;  // a later copy speaks for the record
        storageProblem = error
          ? 'Your best waves could not be stored in this browser (' +
            ((error && error.message) || error) + '); this page keeps them until it is closed.'
          : '';
        sayStorage();
      };
      const timer = setTimeout(() => answer('it did not answer'), storageWaitMs);
      try {
        storage.type.store(storage, false, answer);
      } catch (error) {
        answer(error);
      }
    }, 0);
  }
  function showBestWaves(text, problem, written) {
    bestList.textContent = text.trimEnd();
    recordProblem = problem.trim();
    sayStorage();
    if (written) saveStorage();
  }

  // The stored folder is read before the game starts. A browser that refuses storage
  // (as a private window may) leaves the folder in memory: the game plays, and the
  // record lasts while the page is open.
  function mountStorage(Module) {
    const FS = Module.FS;
    FS.mkdir(playerFolder);
    window.ENV.XDG_DATA_HOME = playerFolder;
    const refused = (why) => {
      storageProblem = 'This browser keeps no storage for this page (' + why +
                       '): your best waves last until it is closed.';
      sayStorage();
    };
    // The game's fsync would wait for the browser's storage and hang the game if that
    // never answered: the folder's kind keeps IDBFS's files but no syncfs of its own, and
    // the page copies the folder itself.
    const IDBFS = FS.filesystems.IDBFS;
    const kept = Object.assign(Object.create(IDBFS), { syncfs: undefined, store: IDBFS.syncfs });
    let mount;
    try {
      FS.mount(kept, {}, playerFolder);
      mount = FS.lookupPath(playerFolder).node.mount;
    } catch (error) {
      refused(error.message || String(error));
      return;
    }
    Module.addRunDependency('storage');
    let waiting = true;
    const done = () => {
      if (!waiting) return false;
      waiting = false;
      Module.removeRunDependency('storage');
      return true;
    };
    const timer = setTimeout(() => { if (done()) refused('it did not answer'); }, storageWaitMs);
    try {
      kept.store(mount, true, (error) => {
        clearTimeout(timer);
        if (!done()) return;
        if (error) refused((error && error.message) || String(error));
        else storage = mount;
      });
    } catch (error) {
      clearTimeout(timer);
      if (done()) refused(error.message || String(error));
    }
  }

  function fetchFile(name) {
    return fetch(name).then(
      (response) => {
        if (!response.ok) throw new Error(name);
        return response.arrayBuffer();
      },
      () => { throw new Error(name); }
    ).then((bytes) => [name, new Uint8Array(bytes)]);
  }
  const data = Promise.all(dataFiles.map(fetchFile));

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
  function keepOffline() {
    if (!isGame || !('serviceWorker' in navigator)) return;
    navigator.serviceWorker.register('service_worker.js').catch((error) => {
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
      keepOffline();
    },
    showBestWaves: showBestWaves,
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
