// Every picture a screen names is in the app's artwork folder (src/app/assets), from which
// each backend draws it: a renamed or missing file would leave an empty frame on the
// desktop and only there.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "app/screens/consent_view_controller.h"
#include "app/screens/offline_view_controller.h"
#include "app/screens/permissions_view_controller.h"
#include "app/screens/splash_view_controller.h"
#include "testing/sim_world.h"
#include "ui/image_view.h"

namespace veranto::app {
namespace {

void collectArtwork(const ui::View& view, std::set<std::string>& names) {
  if (auto* image = dynamic_cast<const ui::ImageView*>(&view)) {
    if (image->image() && image->image()->kind == ui::Image::Kind::asset) {
      names.insert(image->image()->name);
    }
  }
  for (const auto& child : view.subviews())
    collectArtwork(*child, names);
}

TEST(Artwork, EveryPictureTheScreensNameIsInTheAppsArtworkFolder) {
  sim::SimWorld world;
  const std::function<std::shared_ptr<ui::ViewController>()> screens[] = {
      [] { return std::make_shared<SplashViewController>(); },
      [] { return std::make_shared<ConsentViewController>(false); },
      [] { return std::make_shared<PermissionsViewController>(); },
      [] { return std::make_shared<OfflineViewController>(); },
  };
  std::set<std::string> names;
  for (const auto& make : screens)
    collectArtwork(*make()->view(), names);
  EXPECT_EQ(names, (std::set<std::string>{"BrandLogo", "HalvikLogo"}))
      << "the screens' pictures changed: keep the list and the folder in step";
  const std::filesystem::path folder = VERANTO_SOURCE_DIR "/src/app/assets";
  for (const auto& name : names)
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / (name + ".svg"))) << name;
}

}  // namespace
}  // namespace veranto::app
