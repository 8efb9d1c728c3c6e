#include "eng/core/GLView.hpp"

#include "core/Internal.hpp"
#ifdef __EMSCRIPTEN__
#include "core/BrowserCanvas.hpp"
#endif
#include "eng/base/Log.hpp"
#include "eng/platform/Image.hpp"

#include <SDL.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace eng {
namespace {
bool g_defaultOffscreen = true;
int g_defaultWidth = 960;
int g_defaultHeight = 540;
WindowLook g_window;
ContextAttributes g_attrs;
RendererChoice g_choice = RendererChoice::Auto;
unsigned g_epoch = 1;

// The renderer string of the OpenGL a window would get (empty when there is none). Asking
// takes a context of its own on a hidden window, gone again before the game's window exists.
std::string probeOpenGLRenderer() {
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (probe == nullptr) {
        return {};
    }
    std::string name;
    if (SDL_GLContext context = SDL_GL_CreateContext(probe)) {
        using GetString = const unsigned char* (*)(unsigned);
        constexpr unsigned kGlRenderer = 0x1F01;
        const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        if (const unsigned char* text = getString != nullptr ? getString(kGlRenderer) : nullptr) {
            name = reinterpret_cast<const char*>(text);
        }
        SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(probe);
    return name;
}

// OpenGL drawn by the processor gains nothing over SDL's own software renderer and costs
// a full-window upload and a pile of threads every frame.
bool namesSoftwareRasteriser(std::string_view renderer) {
    constexpr std::array<std::string_view, 6> kSoftware = {
        "llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SwiftShader", "GDI Generic"};
    return renderer.empty() || std::any_of(kSoftware.begin(), kSoftware.end(), [&](auto name) {
               return renderer.find(name) != std::string_view::npos;
           });
}

// The probe of the automatic choice, run in a child process so that the OpenGL driver's
// threads and memory never enter the game's, while the window already draws in software.
struct Probe {
    pid_t pid = -1;
    int fd = -1; // the answer
    int go = -1; // a byte here lets the probe start: the X server serves one client at a time
    Uint64 started = 0;
    std::string text;
};
// A probe that has not answered by then is given up (the window stays in software).
constexpr Uint64 kProbePatienceMs = 5000;
Probe g_probe;

const char* choiceName(RendererChoice choice) {
    switch (choice) {
    case RendererChoice::OpenGL:
        return "gl";
    case RendererChoice::Software:
        return "software";
    case RendererChoice::Auto:
        break;
    }
    return "auto";
}
} // namespace

namespace detail {
unsigned rendererEpoch() {
    return g_epoch;
}
void bumpRendererEpoch() {
    ++g_epoch;
}
} // namespace detail

void GLView::setDefaultMode(bool offscreen, int width, int height) {
    // Sizes below 16 are raised to 16: a request for 0x540 is stored as 16x540.
    g_defaultOffscreen = offscreen;
    g_defaultWidth = std::max(16, width);
    g_defaultHeight = std::max(16, height);
}

void GLView::setDefaultWindow(WindowLook look) {
    g_window = std::move(look);
}

void GLView::setRendererChoice(RendererChoice choice) {
    g_choice = choice;
}

void GLView::startRendererProbe() {
    if (g_choice != RendererChoice::Auto || g_probe.pid > 0) {
        return;
    }
    int answer[2];
    int go[2];
    if (pipe(answer) != 0) {
        return;
    }
    if (pipe(go) != 0) {
        close(answer[0]);
        close(answer[1]);
        return;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(answer[0]);
        close(go[1]);
        char byte = 0;
        if (read(go[0], &byte, 1) != 1) {
            _exit(1); // the game went without asking
        }
        const std::string name =
            SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 ? probeOpenGLRenderer() : std::string();
        const ssize_t written = write(answer[1], name.data(), name.size());
        _exit(written == static_cast<ssize_t>(name.size()) ? 0 : 1);
    }
    close(answer[1]);
    close(go[0]);
    if (pid < 0) {
        close(answer[0]);
        close(go[1]);
        return;
    }
    fcntl(answer[0], F_SETFL, O_NONBLOCK);
    fcntl(answer[0], F_SETFD, FD_CLOEXEC);
    fcntl(go[1], F_SETFD, FD_CLOEXEC);
    g_probe = {pid, answer[0], go[1], 0, {}};
}

void GLView::checkRendererProbe() {
    if (g_probe.pid <= 0) {
        return;
    }
    if (g_probe.go >= 0) {
        // The window has shown its first frame: the probe may use the X server now.
        const char byte = 1;
        const bool sent = write(g_probe.go, &byte, 1) == 1;
        close(g_probe.go);
        g_probe.go = -1;
        g_probe.started = SDL_GetTicks64();
        if (sent) {
            return;
        }
    }
    char chunk[256];
    ssize_t n = 0;
    while ((n = read(g_probe.fd, chunk, sizeof chunk)) > 0) {
        g_probe.text.append(chunk, static_cast<std::size_t>(n));
    }
    const bool waiting = n < 0 && (errno == EAGAIN || errno == EINTR);
    if (waiting && SDL_GetTicks64() - g_probe.started < kProbePatienceMs) {
        return; // still asking
    }
    if (waiting) {
        kill(g_probe.pid, SIGKILL);
        g_probe.text.clear();
        log("window: the OpenGL probe gave no answer: staying with the software renderer");
    }
    close(g_probe.fd);
    waitpid(g_probe.pid, nullptr, 0);
    const std::string gl = std::move(g_probe.text);
    g_probe = {};
    if (waiting) {
        return;
    }
    const RendererChoice choice =
        namesSoftwareRasteriser(gl) ? RendererChoice::Software : RendererChoice::OpenGL;
    log("window: OpenGL here is %s: drawing with the %s renderer",
        gl.empty() ? "missing" : gl.c_str(), choiceName(choice));
    if (choice == RendererChoice::OpenGL && window_ != nullptr && windowSurface_ != nullptr) {
        dropRenderer();
        windowSurface_ = nullptr;
        if (!makeWindowRenderer(RendererChoice::OpenGL)) {
            logError("window: no renderer after the switch to OpenGL");
        }
    }
}

// Read only when createWindow() runs; a window that already exists is not affected.
void GLView::setContextAttributes(const ContextAttributes& attrs) {
    g_attrs = attrs;
}

ContextAttributes GLView::getContextAttributes() {
    return g_attrs;
}

RefPtr<GLView> GLView::create(const std::string& name) {
    return g_defaultOffscreen ? createOffscreen(name, g_defaultWidth, g_defaultHeight)
                              : createWindow(name, g_defaultWidth, g_defaultHeight);
}

RefPtr<GLView> GLView::createOffscreen(const std::string& name, int width, int height) {
    RefPtr<GLView> view(new GLView());
    view->name_ = name;
    if (!view->makeOffscreenSurface(width, height)) {
        // The view's destructor frees whatever had been created up to the failure.
        return nullptr;
    }
    return view;
}

bool GLView::makeOffscreenSurface(int width, int height) {
    dropRenderer();
    if (surface_ != nullptr) {
        SDL_FreeSurface(surface_);
        surface_ = nullptr;
    }
    width = std::max(1, width);
    height = std::max(1, height);
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface_ == nullptr) {
        logError("offscreen view: cannot create a %dx%d surface: %s", width, height,
                 SDL_GetError());
        return false;
    }
    // The software renderer needs no display and gives the same pixels everywhere.
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (renderer_ == nullptr) {
        logError("offscreen view: cannot create the software renderer: %s", SDL_GetError());
        return false;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    detail::bumpRendererEpoch();
    width_ = width;
    height_ = height;
    return true;
}

RefPtr<GLView> GLView::createWindow(const std::string& name, int width, int height) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logError("window: no video: %s", SDL_GetError());
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, g_attrs.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, g_attrs.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, g_attrs.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, g_attrs.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, g_attrs.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, g_attrs.stencil);
    RefPtr<GLView> view(new GLView());
    view->name_ = name;
    // SDL's "centred" is an unsigned bit pattern that fits an int.
    const auto position = [](int p) {
        return p == WindowLook::kCentred ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : p;
    };
    const std::string& title = g_window.title.empty() ? name : g_window.title;
#ifdef __EMSCRIPTEN__
    // A page's canvas is as large as the page makes it, in device pixels, and the page says
    // so each frame (BrowserLoop): no smallest size of our own, and none of SDL's resizing,
    // which would set it back to CSS pixels.
    const int minWidth = 0;
    const int minHeight = 0;
    constexpr Uint32 kResizable = 0;
#else
    const int minWidth = g_window.minWidth;
    const int minHeight = g_window.minHeight;
    constexpr Uint32 kResizable = SDL_WINDOW_RESIZABLE;
#endif
    width = std::max(width, minWidth);
    height = std::max(height, minHeight);
    view->window_ = SDL_CreateWindow(
        title.c_str(), position(g_window.x), position(g_window.y), width, height,
        kResizable | SDL_WINDOW_SHOWN | (g_window.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) |
            (g_window.maximised ? SDL_WINDOW_MAXIMIZED : 0));
    if (view->window_ == nullptr) {
        logError("window: cannot create it: %s", SDL_GetError());
        return nullptr;
    }
    view->minWidth_ = minWidth;
    view->minHeight_ = minHeight;
    if (minWidth > 0 || minHeight > 0) {
        SDL_SetWindowMinimumSize(view->window_, std::max(1, minWidth), std::max(1, minHeight));
    }
    view->windowed_ = {g_window.x, g_window.y, width, height, false};
    if (!g_window.fullscreen) {
        SDL_GetWindowPosition(view->window_, &view->windowed_.x, &view->windowed_.y);
    } else if (SDL_Rect display;
               g_window.x == WindowLook::kCentred &&
               SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(view->window_), &display) == 0) {
        // Opened fullscreen: where leaving fullscreen will centre it.
        view->windowed_.x = display.x + (display.w - width) / 2;
        view->windowed_.y = display.y + (display.h - height) / 2;
    }
    if (!g_window.icon.empty()) {
        view->setIcon(g_window.icon);
    }
    RendererChoice choice = g_choice;
#ifdef __EMSCRIPTEN__
    // A page asks a canvas of its own (a probe window would leave the page's one canvas at
    // 0 x 0 when it goes). A browser that does not say what stands behind WebGL gets WebGL.
    if (choice == RendererChoice::Auto) {
        const std::optional<std::string> gl = detail::webGLRenderer();
        const bool software = !gl || (!gl->empty() && namesSoftwareRasteriser(*gl));
        choice = software ? RendererChoice::Software : RendererChoice::OpenGL;
        log("window: WebGL here is %s: drawing with the %s renderer",
            !gl           ? "missing"
            : gl->empty() ? "unnamed"
                          : gl->c_str(),
            choiceName(choice));
    }
#endif
    if (choice == RendererChoice::Auto && g_probe.pid > 0) {
        choice = RendererChoice::Software; // until the probe answers
    } else if (choice == RendererChoice::Auto) {
        const std::string gl = probeOpenGLRenderer();
        choice = namesSoftwareRasteriser(gl) ? RendererChoice::Software : RendererChoice::OpenGL;
        log("window: OpenGL here is %s: drawing with the %s renderer",
            gl.empty() ? "missing" : gl.c_str(), choiceName(choice));
    }
    if (!view->makeWindowRenderer(choice)) {
        return nullptr;
    }
    return view;
}

RefPtr<GLView> GLView::adoptWindow(const std::string& name, const void* nativeWindow) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logError("window: no video: %s", SDL_GetError());
        return nullptr;
    }
    RefPtr<GLView> view(new GLView());
    view->name_ = name;
    view->window_ = SDL_CreateWindowFrom(nativeWindow);
    if (view->window_ == nullptr) {
        logError("window: cannot draw into the window given: %s", SDL_GetError());
        return nullptr;
    }
    if (!view->makeWindowRenderer(RendererChoice::Software)) {
        return nullptr;
    }
    return view;
}

bool GLView::makeWindowRenderer(RendererChoice choice) {
    if (choice == RendererChoice::OpenGL) {
        renderer_ =
            SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (renderer_ == nullptr) {
            log("window: no OpenGL renderer (%s): drawing in software", SDL_GetError());
        }
    }
    if (renderer_ == nullptr && !makeFramebufferRenderer()) {
        return false;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    detail::bumpRendererEpoch();
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    width_ = std::max(1, w);
    height_ = std::max(1, h);
    return true;
}

// SDL's software renderer drawing into the window's own framebuffer. Without the hint SDL
// would make that framebuffer an OpenGL texture (or open a GL context to decide).
bool GLView::makeFramebufferRenderer() {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    windowSurface_ = SDL_GetWindowSurface(window_);
    renderer_ = windowSurface_ != nullptr ? SDL_CreateSoftwareRenderer(windowSurface_) : nullptr;
    if (renderer_ == nullptr) {
        logError("window: no renderer: %s", SDL_GetError());
        windowSurface_ = nullptr;
        return false;
    }
    return true;
}

void GLView::dropRenderer() {
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
        detail::bumpRendererEpoch();
    }
}

void GLView::present(std::span<const SDL_Rect> changed) {
    if (window_ == nullptr || renderer_ == nullptr) {
        return;
    }
    if (windowSurface_ == nullptr) {
        SDL_RenderPresent(renderer_);
    } else if (!changed.empty()) {
#ifdef __EMSCRIPTEN__
        // SDL would copy the whole frame to the canvas, and every pixel twice.
        detail::putOnCanvas(*windowSurface_, changed);
#else
        SDL_UpdateWindowSurfaceRects(window_, changed.data(), static_cast<int>(changed.size()));
#endif
    }
}

GLView::~GLView() {
    dropRenderer();
    if (surface_ != nullptr) {
        SDL_FreeSurface(surface_);
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width <= 0.0f || height <= 0.0f) {
        logError("design resolution %gx%g ignored", static_cast<double>(width),
                 static_cast<double>(height));
        return;
    }
    design_ = {width, height};
    policy_ = policy;
}

void GLView::setAspectRange(float narrowest, float widest) {
    if (!(narrowest > 0.0f) || !(widest >= narrowest)) {
        logError("aspect range %g to %g ignored", static_cast<double>(narrowest),
                 static_cast<double>(widest));
        return;
    }
    narrowest_ = narrowest;
    widest_ = widest;
}

Size GLView::getVisibleSize() const {
    if (width_ <= 0 || height_ <= 0) {
        return design_;
    }
    const float frame = static_cast<float>(width_) / static_cast<float>(height_);
    const float aspect = std::clamp(frame, narrowest_, widest_);
    if (policy_ == ResolutionPolicy::FixedWidth) {
        return {design_.width, design_.width / aspect};
    }
    return {design_.height * aspect, design_.height};
}

bool GLView::isVisibleAreaWholeFrame() const {
    if (width_ <= 0 || height_ <= 0) {
        return true;
    }
    const float frame = static_cast<float>(width_) / static_cast<float>(height_);
    return frame >= narrowest_ && frame <= widest_;
}

Size GLView::getFrameSize() const {
    return {static_cast<float>(width_), static_cast<float>(height_)};
}

void GLView::setFrameSize(int width, int height) {
    if (window_ != nullptr) {
        SDL_SetWindowSize(window_, width, height);
        int w = width;
        int h = height;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        onWindowResized(w, h);
    } else {
        if (!makeOffscreenSurface(width, height)) {
            logError("offscreen view: resize to %dx%d failed", width, height);
        }
    }
}

float GLView::getScale() const {
    if (height_ <= 0) {
        return 1.0f;
    }
    if (!isVisibleAreaWholeFrame()) {
        const Size visible = getVisibleSize();
        return std::min(static_cast<float>(width_) / visible.width,
                        static_cast<float>(height_) / visible.height);
    }
    if (policy_ == ResolutionPolicy::FixedWidth) {
        return static_cast<float>(width_) / design_.width;
    }
    return static_cast<float>(height_) / design_.height;
}

void GLView::onWindowResized(int width, int height) {
    takeSize(width, height);
    if (window_ != nullptr && !isFullscreen()) {
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        if (w < minWidth_ || h < minHeight_) {
            // Sized below its smallest by someone who ignored the limit: back to it, which
            // comes back as another resize.
            SDL_SetWindowSize(window_, std::max(w, minWidth_), std::max(h, minHeight_));
            return;
        }
    }
    rememberWindowedPlace();
}

void GLView::takeSize(int width, int height) {
    if (windowSurface_ != nullptr) {
        // The framebuffer of the old size is gone: a new one, and a renderer drawing into it.
        dropRenderer();
        windowSurface_ = nullptr;
        if (!makeWindowRenderer(RendererChoice::Software)) {
            logError("window: no framebuffer at %dx%d", width, height);
        }
    } else {
        width_ = std::max(1, width);
        height_ = std::max(1, height);
    }
}

void GLView::onWindowMoved() {
    rememberWindowedPlace();
}

void GLView::rememberWindowedPlace() {
    if (window_ == nullptr || isFullscreen()) {
        return;
    }
    // A minimised or maximised window would come back as something the player did not size.
    if ((SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) != 0) {
        return;
    }
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
    // Window managers place a new window's frame where it is asked to open, so the frame's
    // corner is what comes back to the same place.
    int top = 0;
    int left = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) == 0) {
        windowed_.x -= left;
        windowed_.y -= top;
    }
}

void GLView::setFullscreen(bool fullscreen) {
    if (window_ == nullptr || fullscreen == isFullscreen()) {
        return;
    }
    rememberWindowedPlace();
    if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        logError("window: cannot %s fullscreen: %s", fullscreen ? "go" : "leave", SDL_GetError());
        return;
    }
    int w = width_;
    int h = height_;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    // Right after the switch the window may still report the size it had: the place to go
    // back to stays the one remembered above, until the window tells its new size itself.
    takeSize(w, h);
}

bool GLView::isFullscreen() const {
    return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

WindowPlace GLView::getWindowPlace() const {
    if (window_ == nullptr) {
        return {0, 0, width_, height_, false};
    }
    WindowPlace place = windowed_;
    place.fullscreen = isFullscreen();
    place.maximised = (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0;
    return place;
}

void GLView::setIcon(const std::string& asset) {
    Image image;
    if (!image.initWithImageFile(asset)) {
        return; // the loader said why
    }
    // The pixels stay the image's; SDL copies them for the window.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(image.rgba().data()), image.width(), image.height(), 32,
        image.width() * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon == nullptr) {
        logError("window: icon %s: %s", asset.c_str(), SDL_GetError());
        return;
    }
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
}

} // namespace eng
