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

  var play = document.getElementById('play');
  var typing = document.getElementById('typing');
  var typingKey = document.getElementById('typing-key');
  var root = document.documentElement;

  // A phone or tablet gets the picture as large as the screen allows, with keys beside it; a
  // touch screen beside a mouse gets them at its first touch.
  function touchLayout() { root.classList.add('touch'); }
  if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) touchLayout();
  // After the touch, so the touch itself still lands where it was aimed.
  window.addEventListener('touchend', touchLayout, { capture: true, passive: true });

  // Buttons must not keep the focus: a key meant for the game would press them again. A touch
  // on a button is the button's alone: it neither moves the game's pointer nor becomes a
  // mouse click of the browser's.
  function onButton(button, down, up) {
    button.addEventListener('mousedown', function(e) { e.preventDefault(); });
    button.addEventListener('click', function() {
      down();
      if (up) up();
    });
    button.addEventListener('touchstart', function(e) {
      e.preventDefault();
      e.stopPropagation();
      button.classList.add('down');
      if (up) down();
    }, { passive: false });
    var end = function(e) {
      e.preventDefault();
      e.stopPropagation();
      if (!button.classList.contains('down')) return;
      button.classList.remove('down');
      if (up) {
        up();
      } else if (e.type === 'touchend') {
        down();
      }
    };
    button.addEventListener('touchend', end, { passive: false });
    button.addEventListener('touchcancel', end, { passive: false });
    button.addEventListener('touchmove', function(e) {
      e.preventDefault();
      e.stopPropagation();
    }, { passive: false });
  }

  // The on-screen keys are keyboard events like any other: the machine cannot tell them from
  // the keys of a keyboard.
  var kKeys = {
    esc: ['Escape', 'Escape', 27],
    f1: ['F1', 'F1', 112],
    f2: ['F2', 'F2', 113],
    enter: ['Enter', 'Enter', 13],
    backspace: ['Backspace', 'Backspace', 8],
  };
  function keyEvent(type, code, key, keyCode) {
    window.dispatchEvent(new KeyboardEvent(type, {
      code: code, key: key, keyCode: keyCode, which: keyCode, bubbles: true, cancelable: true,
    }));
  }
  function sendKey(name) {
    var k = kKeys[name];
    keyEvent('keydown', k[0], k[1], k[2]);
    keyEvent('keyup', k[0], k[1], k[2]);
  }
  function sendLetter(c) {
    var upper = c.toUpperCase();
    keyEvent('keydown', 'Key' + upper, c, upper.charCodeAt(0));
    keyEvent('keyup', 'Key' + upper, c, upper.charCodeAt(0));
  }
  Array.prototype.forEach.call(document.querySelectorAll('button[data-key]'), function(button) {
    var k = kKeys[button.dataset.key];
    onButton(button, function() { keyEvent('keydown', k[0], k[1], k[2]); }, function() {
      keyEvent('keyup', k[0], k[1], k[2]);
      // Enter ends the level code: the phone's keyboard goes.
      if (button.dataset.key === 'enter') typing.blur();
    });
  });

  // The phone's own keyboard types into a hidden field; what changes in its letters goes to
  // the game as letter and Backspace keys. A keyboard that sends real key events is seen by
  // the machine directly, which keeps those keys out of the field.
  var kKept = '  ';  // always something to delete, so Backspace on nothing is seen too
  var typed = '';
  function lettersOf(text) { return text.replace(/[^A-Za-z]/g, ''); }
  function resetTyping() {
    typing.value = kKept;
    typed = '';
  }
  resetTyping();
  typing.addEventListener('input', function() {
    if (typing.value.indexOf(kKept) !== 0) {
      sendKey('backspace');
      resetTyping();
      return;
    }
    var now = lettersOf(typing.value.slice(kKept.length));
    var same = 0;
    while (same < now.length && same < typed.length && now[same] === typed[same]) ++same;
    for (var i = typed.length; i > same; --i) sendKey('backspace');
    for (var j = same; j < now.length; ++j) sendLetter(now[j]);
    typed = now;
  });
  typing.addEventListener('keydown', function(e) {
    // Enter types nothing into the field: a soft keyboard's Enter (no key position) is
    // passed on here; it also closes the keyboard, the code being complete.
    if (e.key !== 'Enter') return;
    if (!e.defaultPrevented) {
      e.preventDefault();
      sendKey('enter');
    }
    typing.blur();
  });
  typing.addEventListener('focus', function() {
    resetTyping();
    typingKey.setAttribute('aria-pressed', 'true');
  });
  typing.addEventListener('blur', function() { typingKey.setAttribute('aria-pressed', 'false'); });
  onButton(typingKey, function() {
    if (document.activeElement === typing) {
      typing.blur();
    } else {
      typing.focus();
    }
  });

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
      return;
    }
    // With the touch layout the keys beside the picture go along, and the picture stays
    // sideways however the phone is turned.
    var touch = root.classList.contains('touch');
    var target = touch ? play : stage;
    var entered = target.requestFullscreen ? target.requestFullscreen() : null;
    if (entered && touch && screen.orientation && screen.orientation.lock) {
      entered.then(function() { return screen.orientation.lock('landscape'); })
          .catch(function() {});
    }
    // In fullscreen Esc belongs to the game; holding it still leaves fullscreen.
    if (entered && navigator.keyboard && navigator.keyboard.lock) {
      entered.then(function() { return navigator.keyboard.lock(['Escape']); })
          .catch(function() {});
    }
  }
  onButton(fullscreenButton, toggleFullscreen);
  // Phones that show pages only in their own frame (the iPhone) have no fullscreen to offer.
  if (!document.fullscreenEnabled) fullscreenButton.hidden = true;

  // Alt+Enter switches too, as in the desktop game, and never reaches the game.
  window.addEventListener('keydown', function(e) {
    if (e.altKey && (e.code === 'Enter' || e.code === 'NumpadEnter')) {
      e.preventDefault();
      e.stopImmediatePropagation();
      if (!e.repeat) toggleFullscreen();
    }
  }, true);

  onButton(soundButton, function() {
    var on = soundButton.getAttribute('aria-pressed') !== 'true';
    soundButton.setAttribute('aria-pressed', on ? 'true' : 'false');
    soundButton.textContent = on ? 'Sound: on' : 'Sound: off';
    if (module.gubbosSetSound) module.gubbosSetSound(on);
  });

  play.addEventListener('contextmenu', function(e) { e.preventDefault(); });

  // Kept for playing offline; a new build's worker takes over from the old one by itself.
  if ('serviceWorker' in navigator && window.isSecureContext) {
    window.addEventListener('load', function() {
      var hadOne = !!navigator.serviceWorker.controller;
      navigator.serviceWorker.addEventListener('controllerchange', function() {
        if (hadOne) hint.textContent = 'A new version has been installed: reload to play it.';
      });
      navigator.serviceWorker.register('sw.js').catch(function(e) {
        console.log('No offline copy: ' + e.message);
      });
    });
  }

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
