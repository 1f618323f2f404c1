#pragma once

// The user script that tells when a page's first content is on screen: once the document
// is parsed it waits for the next animation frame and, from a timer queued there (which
// runs after that frame is painted), posts the page's address to kContentMarkHandler.
// Top frame, http(s) pages only, once per page.
namespace bench {

inline constexpr const char* kContentMarkHandler = "verantoBenchContent";

inline constexpr const char* kContentMarkScript = R"JS(
(function () {
  if (!/^https?:$/.test(location.protocol)) return;
  function post() {
    requestAnimationFrame(function () {
      setTimeout(function () {
        window.webkit.messageHandlers.verantoBenchContent.postMessage(location.href);
      }, 0);
    });
  }
  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', post, { once: true });
  } else {
    post();
  }
})();
)JS";

}  // namespace bench
