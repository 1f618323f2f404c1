// Core benchmarks (Google Benchmark): the whole first launch in the simulation, page
// classification and the update reply's handling. Run by scripts/bench.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/services/page_classification.h"
#include "app/update/update_reply.h"
#include "testing/sim_user.h"
#include "testing/sim_world.h"

using namespace veranto;

namespace {

// A fresh installation online: splash, consent accepted, the permissions onboarding
// finished, the store screen made and its start page loaded.
void BM_FirstLaunchFlow(benchmark::State& state) {
  for (auto _ : state) {
    sim::SimWorld world;
    sim::SimUser user(world);
    world.setReachable(true);
    world.launch();
    world.deliverPathAndRun({true, {platform::InterfaceType::wifi}});
    world.advance(2.5 + 0.28);
    user.toggle("I have read and accept the Terms of Service");
    user.toggle("I have read and accept the Privacy Policy");
    user.tap("Continue");
    world.advance(0.28);
    user.tap("Allow and continue");  // every prompt is answered "allow" at once
    world.runUntilIdle();
    world.advance(0.35 + 0.28 + 1.0);
    if (user.screenName() != "StoreViewController") {
      state.SkipWithError("the first launch did not reach the store screen");
      break;
    }
    benchmark::DoNotOptimize(world.rootChanges().size());
  }
}
BENCHMARK(BM_FirstLaunchFlow)->Unit(benchmark::kMicrosecond);

const std::vector<std::string>& classificationURLs() {
  static const std::vector<std::string> urls = {
      "https://shop.veranto.example/",
      "https://m.shop.veranto.example/product/1?ref=home#reviews",
      "https://shop.veranto.example.evil.example/",
      "https://evilshop.veranto.example/",
      "app://localhost/offline.html",
      "https://shop.veranto.example/static/offline.html",
      "http://127.0.0.1:8080/cart",
      "mailto:help@veranto.example",
  };
  return urls;
}

// Parsing and classifying a page address, as the store screen does for every URL change.
void BM_PageClassification(benchmark::State& state) {
  const auto& urls = classificationURLs();
  size_t i = 0;
  for (auto _ : state) {
    auto url = base::Url::parse(urls[i++ % urls.size()]);
    bool storefront = url && app::isStorefrontPage(*url, "shop.veranto.example");
    bool offline = app::isBundledOfflinePage(url);
    bool trusted = app::isTrustedPage(url, "shop.veranto.example");
    benchmark::DoNotOptimize(storefront);
    benchmark::DoNotOptimize(offline);
    benchmark::DoNotOptimize(trusted);
  }
}
BENCHMARK(BM_PageClassification);

// The update reply: status and body to the alert (or none).
void BM_UpdateReply(benchmark::State& state) {
  static const std::vector<platform::HttpReply> replies = {
      {R"({"success":true,"update_available":true,"latest_version_code":46,)"
       R"("latest_version_name":"2.1","notes":"Faster checkout.",)"
       R"("url":"https://shop.veranto.example/app","mandatory":false})",
       200, std::nullopt},
      {R"({"success":true,"update_available":false})", 200, std::nullopt},
      {R"({"success":true,"update_available":true,"latest_version_code":"46"})", 200, std::nullopt},
      {R"(<html>Bad gateway</html>)", 502, std::nullopt},
  };
  size_t i = 0;
  for (auto _ : state) {
    auto alert = app::updateAlertForReply(replies[i++ % replies.size()], 45, "2.0");
    benchmark::DoNotOptimize(alert);
  }
}
BENCHMARK(BM_UpdateReply);

}  // namespace

BENCHMARK_MAIN();
