// Starts the game on the canvas once its pictures and sounds are in the game's file
// system, fits the canvas to the window in whole multiples, and says in plain words on
// the page when the game cannot run or has ended.
'use strict';

(function () {
  const dataFiles = [
  @DATA_LIST@
  ];
  const fieldWidth = 640;
  const fieldHeight = 480;

  const canvas = document.getElementById('canvas');
  const notice = document.getElementById('notice');
  const noticeText = document.getElementById('notice-text');
  const again = document.getElementById('again');
  const help = document.querySelector('.help');
  // The game, or a measuring harness given with its arguments and environment.
  const program = document.currentScript.dataset;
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

  // Each pixel of the field becomes a square of whole screen pixels.
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const roomX = window.innerWidth * ratio;
    const roomY = (window.innerHeight - help.offsetHeight - 16) * ratio;
    const scale = Math.max(1, Math.floor(Math.min(roomX / fieldWidth, roomY / fieldHeight)));
    canvas.style.width = (fieldWidth * scale) / ratio + 'px';
    canvas.style.height = (fieldHeight * scale) / ratio + 'px';
  }
  fitCanvas();
  window.addEventListener('resize', fitCanvas);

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

  window.Module = {
    canvas: canvas,
    arguments: program.arguments ? program.arguments.split(' ') : [],
    preRun: [() => {
      for (const setting of program.env ? program.env.split(' ') : []) {
        const [name, value] = setting.split('=');
        window.ENV[name] = value;
      }
      installData(window.Module);
    }],
    onExit: (status) => showNotice(status === 0
      ? 'You left the game. Thank you for playing Vexmarch.'
      : 'The game could not open its window on this page.', true),
    onAbort: (what) => showNotice('The game stopped on an error: ' + what, true),
  };

  const script = document.createElement('script');
  script.src = program.program || 'vexmarch.js';
  script.onerror = () => showNotice(`The game cannot start: ${script.src} is missing from this page.`, false);
  document.body.appendChild(script);
  canvas.focus();
})();
