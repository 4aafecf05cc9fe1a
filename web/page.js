// The page around the game: status, buttons, the console log. The game's own side of the
// browser is in the machine; this only sets up what it looks for on Module.
'use strict';

var Module = (function() {
  var stage = document.getElementById('stage');
  var status = document.getElementById('status');
  var log = document.getElementById('log');
  var hint = document.getElementById('hint');
  var soundButton = document.getElementById('sound');
  var fullscreenButton = document.getElementById('fullscreen');

  var module = {
    canvas: document.getElementById('screen'),
    textScreen: document.getElementById('textscreen'),
    print: function(text) { console.log(text); },
    printErr: function(text) { console.error(text); },
    setStatus: function(text) {
      status.textContent = text || '';
      status.hidden = !text;
    },
    gubbosLog: function(line) {
      log.textContent += line + '\n';
      log.scrollTop = log.scrollHeight;
    },
    onGubbosEnded: function(code) {
      document.body.classList.add('ended');
      hint.textContent = code === 0 ? 'The game has ended. Reload the page to play again.' :
                                      'The game ended with code ' + code + '. Reload the page to try again.';
      if (document.fullscreenElement) document.exitFullscreen();
    },
  };

  // Buttons must not keep the focus: a key meant for the game would press them again.
  function keepFocusOff(button) {
    button.addEventListener('mousedown', function(e) { e.preventDefault(); });
  }
  keepFocusOff(soundButton);
  keepFocusOff(fullscreenButton);

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
      return;
    }
    var entered = stage.requestFullscreen ? stage.requestFullscreen() : null;
    // In fullscreen Esc belongs to the game; holding it still leaves fullscreen.
    if (entered && navigator.keyboard && navigator.keyboard.lock) {
      entered.then(function() { return navigator.keyboard.lock(['Escape']); })
          .catch(function() {});
    }
  }
  fullscreenButton.addEventListener('click', toggleFullscreen);

  // Alt+Enter switches too, as in the desktop game, and never reaches the game.
  window.addEventListener('keydown', function(e) {
    if (e.altKey && (e.code === 'Enter' || e.code === 'NumpadEnter')) {
      e.preventDefault();
      e.stopImmediatePropagation();
      if (!e.repeat) toggleFullscreen();
    }
  }, true);

  soundButton.addEventListener('click', function() {
    var on = soundButton.getAttribute('aria-pressed') !== 'true';
    soundButton.setAttribute('aria-pressed', on ? 'true' : 'false');
    soundButton.textContent = on ? 'Sound: on' : 'Sound: off';
    if (module.gubbosSetSound) module.gubbosSetSound(on);
  });

  stage.addEventListener('contextmenu', function(e) { e.preventDefault(); });

  // The hint goes once the sound has started.
  var hintTimer = setInterval(function() {
    if (document.body.classList.contains('ended')) {
      clearInterval(hintTimer);
      return;
    }
    if (module.gubbosAudioState && module.gubbosAudioState() === 'running') {
      hint.textContent = '';
      clearInterval(hintTimer);
    }
  }, 500);

  window.addEventListener('error', function() {
    module.setStatus('Something went wrong; the browser console says what.');
  });

  return module;
})();
