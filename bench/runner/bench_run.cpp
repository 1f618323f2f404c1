// veranto-bench-run: runs one program for scripts/bench and prints what it measured, one
// "key=value" per line.
//
//   veranto-bench-run [--wait MARK]... [--timeout S] [--settle S] [--idle S] [--memory]
//                     [--frames] [--pixels RRGGBB] [--pixel-area N] [--pixel-tolerance N]
//                     [--pixel-dump DIR] [--idle-between FROM UNTIL] [--smaps DIR]
//                     [--env K=V]... -- PROGRAM ARGS...
//
// The program runs in a process group of its own with VERANTO_BENCH_T0 set to the
// CLOCK_MONOTONIC time (ns) taken just before it is forked and executed; its "mark NAME MS" lines
// are printed as "NAME=MS". Once every --wait mark has arrived (or at once without any), it waits
// --settle seconds, then counts the main thread's context switches (voluntary and not: each is a
// wake-up) over --idle seconds and prints "idle-wakeups=N" and "idle-wakeups-per-s=X"; with
// --memory it prints the peak resident sizes (VmHWM, KiB) of the program ("rss-ui-kb"), of its
// WebKit web and network processes ("rss-web-kb", "rss-network-kb") and of the program with all its
// descendants ("rss-all-kb"); --smaps DIR copies, at that moment, /proc/PID/smaps of the program
// and of each descendant to DIR/COMM.PID.smaps, to break the figures down mapping by mapping.
// Then it ends the group. Exit status 0 when every mark came in time, 1
// otherwise.
//
// With --frames the runner also records the program's windows frame by frame on the X
// display ($DISPLAY): each time one is drawn to (a DAMAGE event) it grabs the screen's pixels
// where the window is. The first frame that shows anything but the empty screen's colour (the
// screen's bottom right pixel when the runner starts) is the mark "pixel-first-frame". --pixels
// RRGGBB (which implies --frames) also counts the pixels within
// --pixel-tolerance (default 8) of RRGGBB in every channel: the first frame with at least
// --pixel-area (default 10000) of them is the mark "pixel-content". Both are printed and
// awaited like the program's own marks; "frames=N" says how many frames were grabbed.
// --pixel-dump DIR writes each grabbed frame to DIR as a PPM, named by its time and count,
// to see what the figures were taken from.
//
// --idle-between FROM UNTIL counts the same wake-ups over a window the program's own marks
// bound, for a screen that shows only briefly (the splash): from the time of mark FROM to
// the time of mark UNTIL (either "MARK+SECONDS" for a time after the mark), both awaited. The
// counter is sampled every few milliseconds from the start, and each end of the window takes the
// last sample before it, so that neither the work that prints a mark nor what follows it counts.
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>

#include <dirent.h>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#ifdef VERANTO_BENCH_PIXELS
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#endif

namespace {

struct Options {
  std::vector<std::string> waitFor;
  double timeout = 30;
  double settle = 0;
  double idle = 0;
  // --idle-between: marks, each with an offset in seconds.
  std::string idleFrom;
  double idleFromOffset = 0;
  std::string idleUntil;
  double idleUntilOffset = 0;
  bool memory = false;
  bool frames = false;
  std::string pixels;  // RRGGBB, empty: no colour counted
  long pixelArea = 10000;
  int pixelTolerance = 8;
  std::string pixelDump;
  std::string smaps;  // folder for /proc/PID/smaps copies, empty: none
  std::vector<std::string> env;
  std::vector<char*> command;
};

[[noreturn]] void usage() {
  std::fputs(
      "usage: veranto-bench-run [--wait MARK]... [--timeout S] [--settle S] [--idle S]\n"
      "                         [--memory] [--frames] [--pixels RRGGBB] [--pixel-area N]\n"
      "                         [--pixel-tolerance N] [--pixel-dump DIR]\n"
      "                         [--idle-between FROM UNTIL] [--smaps DIR] [--env K=V]...\n"
      "                         -- PROGRAM ARGS...\n",
      stderr);
  std::exit(2);
}

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A field of /proc/PID/status in its own unit (kB for sizes), or -1.
long statusField(pid_t pid, const std::string& task, const char* name) {
  std::string path =
      "/proc/" + std::to_string(pid) + (task.empty() ? "" : "/task/" + task) + "/status";
  std::istringstream status(readFile(path));
  std::string line;
  const size_t length = std::strlen(name);
  while (std::getline(status, line)) {
    if (line.compare(0, length, name) == 0 && line.size() > length && line[length] == ':') {
      return std::strtol(line.c_str() + length + 1, nullptr, 10);
    }
  }
  return -1;
}

long wakeups(pid_t pid) {
  const std::string task = std::to_string(pid);  // the main thread
  return statusField(pid, task, "voluntary_ctxt_switches") +
         statusField(pid, task, "nonvoluntary_ctxt_switches");
}

std::string processName(pid_t pid) {
  std::string name = readFile("/proc/" + std::to_string(pid) + "/comm");
  while (!name.empty() && (name.back() == '\n'))
    name.pop_back();
  return name;
}

// Every process below `root`, from the parent links in /proc/*/stat.
std::vector<pid_t> descendants(pid_t root) {
  std::multimap<pid_t, pid_t> children;
  if (DIR* proc = opendir("/proc")) {
    while (dirent* entry = readdir(proc)) {
      pid_t pid = static_cast<pid_t>(std::strtol(entry->d_name, nullptr, 10));
      if (pid <= 0) continue;
      std::string stat = readFile("/proc/" + std::string(entry->d_name) + "/stat");
      size_t close = stat.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream rest(stat.substr(close + 2));
      std::string state;
      pid_t parent = 0;
      rest >> state >> parent;
      children.emplace(parent, pid);
    }
    closedir(proc);
  }
  std::vector<pid_t> found;
  std::vector<pid_t> pending{root};
  while (!pending.empty()) {
    pid_t pid = pending.back();
    pending.pop_back();
    auto [begin, end] = children.equal_range(pid);
    for (auto it = begin; it != end; ++it) {
      found.push_back(it->second);
      pending.push_back(it->second);
    }
  }
  return found;
}

void printMemory(pid_t pid) {
  long ui = statusField(pid, "", "VmHWM");
  long web = 0;
  long network = 0;
  long all = ui;
  int webProcesses = 0;
  for (pid_t child : descendants(pid)) {
    long peak = statusField(child, "", "VmHWM");
    if (peak < 0) continue;
    all += peak;
    std::string name = processName(child);
    if (name.rfind("WebKitWebProces", 0) == 0) {
      web += peak;
      ++webProcesses;
    } else if (name.rfind("WebKitNetworkPr", 0) == 0) {
      network += peak;
    }
  }
  std::printf(
      "rss-ui-kb=%ld\nrss-web-kb=%ld\nrss-network-kb=%ld\nrss-all-kb=%ld\n"
      "web-processes=%d\n",
      ui, web, network, all, webProcesses);
}

void copySmaps(pid_t root, const std::string& folder) {
  std::vector<pid_t> pids = descendants(root);
  pids.insert(pids.begin(), root);
  for (pid_t pid : pids) {
    const std::string text = readFile("/proc/" + std::to_string(pid) + "/smaps");
    std::ofstream out(folder + "/" + processName(pid) + "." + std::to_string(pid) + ".smaps");
    out << text;
  }
}

Options parse(int argc, char** argv) {
  Options options;
  int i = 1;
  auto value = [&]() -> const char* {
    if (i + 1 >= argc) usage();
    return argv[++i];
  };
  for (; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--") {
      ++i;
      break;
    } else if (arg == "--wait") {
      options.waitFor.emplace_back(value());
    } else if (arg == "--timeout") {
      options.timeout = std::strtod(value(), nullptr);
    } else if (arg == "--settle") {
      options.settle = std::strtod(value(), nullptr);
    } else if (arg == "--idle") {
      options.idle = std::strtod(value(), nullptr);
    } else if (arg == "--idle-between") {
      // MARK or MARK+SECONDS
      auto markAndOffset = [](std::string text, std::string& mark, double& offset) {
        const size_t plus = text.find('+');
        if (plus != std::string::npos) {
          offset = std::strtod(text.c_str() + plus + 1, nullptr);
          text.resize(plus);
        }
        mark = text;
      };
      markAndOffset(value(), options.idleFrom, options.idleFromOffset);
      markAndOffset(value(), options.idleUntil, options.idleUntilOffset);
      options.waitFor.push_back(options.idleFrom);
      options.waitFor.push_back(options.idleUntil);
    } else if (arg == "--memory") {
      options.memory = true;
    } else if (arg == "--frames") {
      options.frames = true;
    } else if (arg == "--pixels") {
      options.pixels = value();
      options.frames = true;
    } else if (arg == "--pixel-area") {
      options.pixelArea = std::strtol(value(), nullptr, 10);
    } else if (arg == "--pixel-tolerance") {
      options.pixelTolerance = static_cast<int>(std::strtol(value(), nullptr, 10));
    } else if (arg == "--pixel-dump") {
      options.pixelDump = value();
    } else if (arg == "--smaps") {
      options.smaps = value();
    } else if (arg == "--env") {
      options.env.emplace_back(value());
    } else {
      usage();
    }
  }
  for (; i < argc; ++i)
    options.command.push_back(argv[i]);
  if (options.command.empty()) usage();
  options.command.push_back(nullptr);
  return options;
}

long long monotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

#ifdef VERANTO_BENCH_PIXELS
// Records what the program's windows show on screen, frame by frame: a DAMAGE event each
// time one of its top-level windows is drawn to, then a grab of the screen's pixels where
// that window is (through shared memory, so a window covered by another or off the screen
// shows what the screen shows) and a count of those of the awaited colour. A frame whose
// drawing came in several parts is grabbed once per part, so a partly drawn frame is
// counted again once the rest has come.
class FrameRecorder {
 public:
  using Mark = void (*)(void* context, const std::string& name, double ms);

  // Connects to $DISPLAY and watches for windows from now on; nullptr when there is no
  // display or it lacks DAMAGE.
  static std::unique_ptr<FrameRecorder> open(const Options& options, long long originNs) {
    unsigned long colour = std::strtoul(options.pixels.c_str(), nullptr, 16);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
      std::fputs("veranto-bench-run: --frames needs an X display\n", stderr);
      return nullptr;
    }
    int eventBase = 0;
    int errorBase = 0;
    if (!XDamageQueryExtension(display, &eventBase, &errorBase)) {
      std::fputs("veranto-bench-run: the X display has no DAMAGE extension\n", stderr);
      XCloseDisplay(display);
      return nullptr;
    }
    XSetErrorHandler(+[](Display*, XErrorEvent*) { return 0; });  // a window may go away
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XFlush(display);
    return std::unique_ptr<FrameRecorder>(
        new FrameRecorder(display, eventBase, options, colour, originNs));
  }

  ~FrameRecorder() {
    dropImage();
    XCloseDisplay(display_);
  }

  int fd() const { return ConnectionNumber(display_); }
  void watch(pid_t pid) { pid_ = pid; }
  int frames() const { return frames_; }

  // Handles every event that has come.
  void dispatch(Mark mark, void* context) {
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == MapNotify && windows_.count(event.xmap.window) == 0 &&
          ours(event.xmap.window)) {
        const Window window = event.xmap.window;
        windows_[window] = XDamageCreate(display_, window, XDamageReportNonEmpty);
        grab(window, mark, context);  // it may already show something
      } else if (event.type == DestroyNotify) {
        windows_.erase(event.xdestroywindow.window);  // its damage went with it
      } else if (event.type == damageEvent_ + XDamageNotify) {
        const auto& damaged = reinterpret_cast<const XDamageNotifyEvent&>(event);
        auto it = windows_.find(damaged.drawable);
        if (it == windows_.end()) continue;
        XDamageSubtract(display_, it->second, None, None);
        grab(it->first, mark, context);
      }
    }
    XFlush(display_);
  }

 private:
  FrameRecorder(Display* display, int eventBase, const Options& options, unsigned long colour,
                long long originNs)
      : display_(display),
        root_(DefaultRootWindow(display)),
        damageEvent_(eventBase),
        colour_(!options.pixels.empty()),
        red_(static_cast<int>((colour >> 16) & 0xff)),
        green_(static_cast<int>((colour >> 8) & 0xff)),
        blue_(static_cast<int>(colour & 0xff)),
        tolerance_(options.pixelTolerance),
        area_(options.pixelArea),
        dump_(options.pixelDump),
        originNs_(originNs),
        useShm_(XShmQueryExtension(display) != 0) {
    Screen* screen = DefaultScreenOfDisplay(display);
    if (XImage* corner = XGetImage(display, root_, WidthOfScreen(screen) - 1,
                                   HeightOfScreen(screen) - 1, 1, 1, AllPlanes, ZPixmap)) {
      rgb(corner, 0, 0, empty_);
      XDestroyImage(corner);
    }
  }

  // The program's own windows: its _NET_WM_PID, or (a private display) any top-level one
  // without that property that is not a popup.
  bool ours(Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, window, &attributes) || attributes.override_redirect ||
        attributes.c_class != InputOutput) {
      return false;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(display_, "_NET_WM_PID", False);
    if (XGetWindowProperty(display_, window, property, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) != Success ||
        data == nullptr) {
      return true;
    }
    const bool match = count == 1 && format == 32 &&
                       static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid_;
    XFree(data);
    return match;
  }

  void dropImage() {
    if (image_ == nullptr) return;
    if (useShm_) {
      XShmDetach(display_, &shm_);
      XDestroyImage(image_);
      shmdt(shm_.shmaddr);
    } else {
      XDestroyImage(image_);
    }
    image_ = nullptr;
  }

  // The screen's pixels where `window` is, clipped to the screen.
  bool capture(Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, window, &attributes) ||
        attributes.map_state != IsViewable) {
      return false;
    }
    int x = 0;
    int y = 0;
    Window child = None;
    if (!XTranslateCoordinates(display_, window, root_, 0, 0, &x, &y, &child)) return false;
    Screen* screen = DefaultScreenOfDisplay(display_);
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int width = std::min(x + attributes.width, WidthOfScreen(screen)) - left;
    const int height = std::min(y + attributes.height, HeightOfScreen(screen)) - top;
    if (width <= 0 || height <= 0) return false;
    if (!useShm_) {
      dropImage();
      image_ = XGetImage(display_, root_, left, top, static_cast<unsigned>(width),
                         static_cast<unsigned>(height), AllPlanes, ZPixmap);
      return image_ != nullptr;
    }
    if (image_ == nullptr || image_->width != width || image_->height != height) {
      dropImage();
      image_ =
          XShmCreateImage(display_, DefaultVisualOfScreen(screen),
                          static_cast<unsigned>(DefaultDepthOfScreen(screen)), ZPixmap, nullptr,
                          &shm_, static_cast<unsigned>(width), static_cast<unsigned>(height));
      if (image_ == nullptr) return false;
      shm_.shmid =
          shmget(IPC_PRIVATE,
                 static_cast<size_t>(image_->bytes_per_line) * static_cast<size_t>(image_->height),
                 IPC_CREAT | 0600);
      void* memory = shm_.shmid < 0 ? reinterpret_cast<void*>(-1) : shmat(shm_.shmid, nullptr, 0);
      if (memory == reinterpret_cast<void*>(-1)) {
        if (shm_.shmid >= 0) shmctl(shm_.shmid, IPC_RMID, nullptr);
        XDestroyImage(image_);
        image_ = nullptr;
        useShm_ = false;  // grab through the socket from now on
        return capture(window);
      }
      shm_.shmaddr = image_->data = static_cast<char*>(memory);
      shm_.readOnly = False;
      XShmAttach(display_, &shm_);
      XSync(display_, False);
      shmctl(shm_.shmid, IPC_RMID, nullptr);  // freed once both sides detach
    }
    return XShmGetImage(display_, root_, image_, left, top, AllPlanes) != 0;
  }

  static int channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    while ((mask & 1) == 0) {
      mask >>= 1;
      pixel >>= 1;
    }
    return static_cast<int>(pixel & mask);
  }

  // The pixel's channels, 8 bits each (the 24- and 32-bit visuals of Xvfb and Xorg).
  static void rgb(XImage* image, int x, int y, int out[3]) {
    unsigned long pixel;
    if (image->bits_per_pixel == 32 && image->byte_order == LSBFirst) {
      std::uint32_t word;
      std::memcpy(&word, image->data + y * image->bytes_per_line + x * 4, sizeof word);
      pixel = word;
    } else {
      pixel = XGetPixel(image, x, y);
    }
    out[0] = channel(pixel, image->red_mask);
    out[1] = channel(pixel, image->green_mask);
    out[2] = channel(pixel, image->blue_mask);
  }

  // Whether the grab shows the empty screen only: where a window is before it has drawn.
  bool blank() const {
    int c[3];
    for (int y = 0; y < image_->height; ++y) {
      for (int x = 0; x < image_->width; ++x) {
        rgb(image_, x, y, c);
        if (c[0] != empty_[0] || c[1] != empty_[1] || c[2] != empty_[2]) return false;
      }
    }
    return true;
  }

  long matching() const {
    long count = 0;
    int c[3];
    for (int y = 0; y < image_->height; ++y) {
      for (int x = 0; x < image_->width; ++x) {
        rgb(image_, x, y, c);
        if (std::abs(c[0] - red_) <= tolerance_ && std::abs(c[1] - green_) <= tolerance_ &&
            std::abs(c[2] - blue_) <= tolerance_) {
          ++count;
        }
      }
    }
    return count;
  }

  void writeDump(double ms, long count) const {
    char name[64];
    std::snprintf(name, sizeof name, "/frame-%08.1f-%ld.ppm", ms, count);
    FILE* out = std::fopen((dump_ + name).c_str(), "wb");
    if (out == nullptr) return;
    std::fprintf(out, "P6\n%d %d\n255\n", image_->width, image_->height);
    int c[3];
    for (int y = 0; y < image_->height; ++y) {
      for (int x = 0; x < image_->width; ++x) {
        rgb(image_, x, y, c);
        const unsigned char bytes[3] = {static_cast<unsigned char>(c[0]),
                                        static_cast<unsigned char>(c[1]),
                                        static_cast<unsigned char>(c[2])};
        std::fwrite(bytes, 1, sizeof bytes, out);
      }
    }
    std::fclose(out);
  }

  void grab(Window window, Mark mark, void* context) {
    // The time the drawing was seen, before the grab and the count take theirs.
    const double ms = static_cast<double>(monotonicNs() - originNs_) / 1e6;
    if (!capture(window)) return;
    ++frames_;
    if (!drawn_ && !blank()) {
      drawn_ = true;
      mark(context, "pixel-first-frame", ms);
    }
    const long count = colour_ ? matching() : 0;
    if (!dump_.empty()) writeDump(ms, count);
    if (colour_ && !shown_ && count >= area_) {
      shown_ = true;
      mark(context, "pixel-content", ms);
    }
  }

  Display* display_;
  Window root_;
  int damageEvent_;
  bool colour_;
  int red_, green_, blue_;
  int tolerance_;
  long area_;
  std::string dump_;
  long long originNs_;
  bool useShm_;
  pid_t pid_ = 0;
  std::map<Window, Damage> windows_;
  XImage* image_ = nullptr;
  XShmSegmentInfo shm_{};
  int frames_ = 0;
  int empty_[3] = {0, 0, 0};
  bool drawn_ = false;
  bool shown_ = false;
};
#else
class FrameRecorder {
 public:
  using Mark = void (*)(void* context, const std::string& name, double ms);
  static std::unique_ptr<FrameRecorder> open(const Options&, long long) {
    std::fputs("veranto-bench-run: built without X11, --frames is not available\n", stderr);
    return nullptr;
  }
  int fd() const { return -1; }
  void watch(pid_t) {}
  int frames() const { return 0; }
  void dispatch(Mark, void*) {}
};
#endif

// Reads the program's output (and, with --frames, the window's frames) until every awaited
// mark is in or the deadline passes.
class MarkReader {
 public:
  MarkReader(int fd, FrameRecorder* frames) : fd_(fd), frames_(frames) {}

  // Reads for up to `seconds`; false at end of output.
  bool pump(double seconds) {
    if (frames_) frames_->dispatch(&MarkReader::frameMark, this);
    pollfd entries[2] = {{fd_, POLLIN, 0}, {frames_ ? frames_->fd() : -1, POLLIN, 0}};
    int ready = poll(entries, frames_ ? 2 : 1, static_cast<int>(seconds * 1000));
    if (ready <= 0) return true;
    if (frames_ && entries[1].revents != 0) frames_->dispatch(&MarkReader::frameMark, this);
    if (entries[0].revents == 0) return true;
    char chunk[4096];
    ssize_t count = read(fd_, chunk, sizeof chunk);
    if (count <= 0) return false;
    buffer_.append(chunk, static_cast<size_t>(count));
    size_t newline;
    while ((newline = buffer_.find('\n')) != std::string::npos) {
      handle(buffer_.substr(0, newline));
      buffer_.erase(0, newline + 1);
    }
    return true;
  }

  bool has(const std::string& name) const { return seen_.count(name) != 0; }
  // The mark's time (ms since the program started), or -1.
  double at(const std::string& name) const {
    auto found = times_.find(name);
    return found == times_.end() ? -1 : found->second;
  }

 private:
  static void frameMark(void* self, const std::string& name, double ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", ms);
    static_cast<MarkReader*>(self)->record(name, text);
  }

  void handle(const std::string& line) {
    std::istringstream words(line);
    std::string word, name, ms;
    if (!(words >> word >> name >> ms) || word != "mark") return;
    record(name, ms);
  }

  void record(const std::string& name, const std::string& ms) {
    if (!seen_.insert(name).second) return;  // the first of each name counts
    times_[name] = std::strtod(ms.c_str(), nullptr);
    std::printf("%s=%s\n", name.c_str(), ms.c_str());
    std::fflush(stdout);
  }

  int fd_;
  FrameRecorder* frames_;
  std::string buffer_;
  std::set<std::string> seen_;
  std::map<std::string, double> times_;
};

// The main thread's wake-up count at moments since the program started.
struct Sample {
  double ms;
  long count;
};

// The count of the last sample at or before `ms` (-1 without one).
long countAt(const std::vector<Sample>& samples, double ms) {
  long count = -1;
  for (const Sample& sample : samples) {
    if (sample.ms > ms) break;
    count = sample.count;
  }
  return count;
}

void endGroup(pid_t pid) {
  kill(-pid, SIGTERM);
  for (int i = 0; i < 40; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      kill(-pid, SIGKILL);  // whatever of the group is left
      return;
    }
    usleep(50 * 1000);
  }
  kill(-pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  Options options = parse(argc, argv);
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return 1;
  // One origin for the program's marks and the recorded frames.
  const long long originNs = monotonicNs();
  std::unique_ptr<FrameRecorder> frames;
  if (options.frames) {
    frames = FrameRecorder::open(options, originNs);
    if (!frames) return 2;
  }
  pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    setpgid(0, 0);
    dup2(pipeFds[1], STDOUT_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    for (const std::string& assignment : options.env)
      putenv(strdup(assignment.c_str()));
    if (frames) close(frames->fd());  // the display connection is the runner's
    char origin[32];
    std::snprintf(origin, sizeof origin, "%lld", originNs);
    setenv("VERANTO_BENCH_T0", origin, 1);
    execvp(options.command[0], options.command.data());
    std::perror("exec");
    _exit(127);
  }
  setpgid(pid, pid);
  close(pipeFds[1]);
  signal(SIGPIPE, SIG_IGN);

  if (frames) frames->watch(pid);
  MarkReader reader(pipeFds[0], frames.get());
  const double deadline = now() + options.timeout;
  bool open = true;
  auto allSeen = [&] {
    for (const auto& name : options.waitFor)
      if (!reader.has(name)) return false;
    return true;
  };
  std::vector<Sample> samples;
  const bool sampling = !options.idleUntil.empty();
  auto sinceOriginMs = [&] { return static_cast<double>(monotonicNs() - originNs) / 1e6; };
  // Sampling goes on past the last mark to the end of the window.
  auto windowOver = [&] {
    return !sampling ||
           sinceOriginMs() > reader.at(options.idleUntil) + options.idleUntilOffset * 1e3;
  };
  while (open && !(allSeen() && windowOver()) && now() < deadline) {
    if (!sampling) {
      open = reader.pump(deadline - now());
      continue;
    }
    const long count = wakeups(pid);
    if (count >= 0) samples.push_back({sinceOriginMs(), count});
    open = reader.pump(std::min(0.003, deadline - now()));
  }
  bool ok = allSeen();
  if (!ok) {
    for (const auto& name : options.waitFor)
      if (!reader.has(name)) std::printf("missing=%s\n", name.c_str());
  }

  // Keep reading (and discarding nothing) while settling and idling.
  auto wait = [&](double seconds) {
    const double until = now() + seconds;
    while (open && now() < until)
      open = reader.pump(until - now());
    if (!open) {
      while (now() < until)
        usleep(static_cast<useconds_t>((until - now()) * 1e6));
    }
  };
  if (ok && options.settle > 0) wait(options.settle);
  if (ok && sampling) {
    const double from = reader.at(options.idleFrom) + options.idleFromOffset * 1e3;
    const double until = reader.at(options.idleUntil) + options.idleUntilOffset * 1e3;
    const long before = countAt(samples, from);
    const long after = countAt(samples, until);
    if (until > from && before >= 0 && after >= 0) {
      std::printf("idle-wakeups=%ld\nidle-wakeups-per-s=%.3f\nidle-window-ms=%.0f\n",
                  after - before, static_cast<double>(after - before) / ((until - from) / 1e3),
                  until - from);
    }
  }
  if (ok && options.idle > 0) {
    long before = wakeups(pid);
    const double start = now();
    wait(options.idle);
    long after = wakeups(pid);
    const double span = now() - start;
    if (before >= 0 && after >= 0) {
      std::printf("idle-wakeups=%ld\nidle-wakeups-per-s=%.3f\n", after - before,
                  static_cast<double>(after - before) / span);
    }
  }
  if (options.memory) printMemory(pid);
  if (!options.smaps.empty()) copySmaps(pid, options.smaps);
  if (frames) std::printf("frames=%d\n", frames->frames());
  std::fflush(stdout);
  endGroup(pid);
  close(pipeFds[0]);
  return ok ? 0 : 1;
}
