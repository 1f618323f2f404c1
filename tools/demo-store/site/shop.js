// The storefront's own script: bottom sheets, the page side of the app's back swipe, and the
// network settings button.
//
// window.NuvoApp.handleBack() is what the app calls on a back swipe: it closes the open sheet
// and returns true (handled), and returns false when no sheet is open, so the app steps back
// in its history instead. window.NuvoAndroid is the app's object; this page never defines it.
(function () {
  'use strict';

  var openSheet = null;
  var toastTimer = 0;

  function byId(id) { return document.getElementById(id); }

  function showToast(text) {
    var toast = byId('toast');
    if (!toast) return;
    toast.textContent = text;
    toast.hidden = false;
    clearTimeout(toastTimer);
    toastTimer = setTimeout(function () { toast.hidden = true; }, 2000);
  }

  function openSheetById(id) {
    var sheet = byId(id);
    if (!sheet || sheet === openSheet) return;
    closeSheet();
    openSheet = sheet;
    sheet.hidden = false;
    byId('backdrop').hidden = false;
    document.body.classList.add('sheet-open');
    document.body.setAttribute('data-sheet', id);
    sheet.focus();
  }

  // Returns true when a sheet was open (and is now closed).
  function closeSheet() {
    if (!openSheet) return false;
    openSheet.hidden = true;
    openSheet = null;
    byId('backdrop').hidden = true;
    document.body.classList.remove('sheet-open');
    document.body.removeAttribute('data-sheet');
    return true;
  }

  function openNetworkSettings() {
    var note = byId('network-note');
    var app = window.NuvoAndroid;
    if (app && typeof app.openNetworkSettings === 'function') {
      app.openNetworkSettings();
      if (note) note.textContent = 'Opening your network settings…';
    } else if (note) {
      note.textContent = 'Network settings open from the veranto app.';
    }
  }

  window.NuvoApp = {
    handleBack: function () { return closeSheet(); },
    isSheetOpen: function () { return openSheet !== null; }
  };

  document.addEventListener('click', function (event) {
    var target = event.target.closest('[data-open-sheet], [data-close-sheet], [data-action]');
    if (!target) return;
    if (target.hasAttribute('data-open-sheet')) {
      openSheetById(target.getAttribute('data-open-sheet'));
    } else if (target.hasAttribute('data-close-sheet')) {
      closeSheet();
    } else if (target.getAttribute('data-action') === 'open-network-settings') {
      openNetworkSettings();
    } else if (target.getAttribute('data-action') === 'add-to-bag') {
      closeSheet();
      showToast('Added to bag');
    }
  });

  document.addEventListener('keydown', function (event) {
    if (event.key === 'Escape') closeSheet();
  });

  // For scripts/bench: once the page's first content is painted (a timer queued in the
  // first animation frame after parsing runs after that frame's paint), tell the bench
  // program's message handler, when one listens. Nothing happens in a normal run.
  function reportFirstContent() {
    requestAnimationFrame(function () {
      setTimeout(function () {
        var handlers = window.webkit && window.webkit.messageHandlers;
        if (handlers && handlers.verantoBenchContent) {
          handlers.verantoBenchContent.postMessage(location.pathname);
        }
      }, 0);
    });
  }
  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', reportFirstContent, { once: true });
  } else {
    reportFirstContent();
  }
})();
