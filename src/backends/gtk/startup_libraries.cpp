#include "backends/gtk/startup_libraries.h"

namespace veranto::gtk {

std::vector<std::string> startupLibraries(const char* driversPath) {
  std::vector<std::string> libraries = {"libGL.so.1", "libGLX_mesa.so.0", "libEGL_mesa.so.0"};
  // Mesa looks in the first folder of the list first. Its drivers are one library under
  // many names (Debian 12's Mesa 22): the software one stands for every Mesa driver.
  std::string folder = driversPath != nullptr ? driversPath : "";
  folder = folder.substr(0, folder.find(':'));
  if (folder.empty()) folder = VERANTO_MESA_DRIVER_DIR;
  if (!folder.empty()) libraries.push_back(folder + "/swrast_dri.so");
  return libraries;
}

}  // namespace veranto::gtk
