#pragma once

#include "eng/base/Ref.hpp"
#include "eng/base/RefPtr.hpp"
#include "eng/base/RunOptions.hpp"
#include "eng/base/Size.hpp"
#include "eng/base/Vec2.hpp"

#include <limits>
#include <span>
#include <string>

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Window;

namespace eng {

// Colour and buffer depths asked for when the view's context is created.
struct ContextAttributes {
    int red = 8;
    int green = 8;
    int blue = 8;
    int alpha = 8;
    int depth = 24;
    int stencil = 8;
};

// How a window opens. The runner fills it from the command line and the place the window had
// when the game last closed.
struct WindowLook {
    static constexpr int kCentred = -1;
    std::string title; // empty: the view's name
    std::string icon;  // image asset the desktop shows for the window; empty: none
    int x = kCentred;  // screen position of the window's top left
    int y = kCentred;
    bool fullscreen = false;
    bool maximised = false;
    // The smallest window the player can size it to, in pixels (0: no limit).
    int minWidth = 0;
    int minHeight = 0;
};

// Where a window is, to open it there next time: its size and position when neither
// fullscreen nor maximised (also while it is: where it goes back to), and whether it is.
struct WindowPlace {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool fullscreen = false;
    bool maximised = false;
};

enum class ResolutionPolicy {
    FixedHeight, // visible height = design height; visible width follows the aspect ratio
    FixedWidth,  // visible width = design width; visible height follows
};

// Where frames go: a real resizable window, or an offscreen surface with no display at all
// (software renderer: pixels are the same on every machine).
class GLView : public Ref {
public:
    // A view in the run's mode: offscreen when the program runs headless (or when the mode
    // was set so), otherwise a window titled `name`. Size: the run's --size (default 960x540).
    // Null, after a log line, when it cannot be created.
    [[nodiscard]] static RefPtr<GLView> create(const std::string& name);
    [[nodiscard]] static RefPtr<GLView> createWindow(const std::string& name, int width,
                                                     int height);
    [[nodiscard]] static RefPtr<GLView> createOffscreen(const std::string& name, int width,
                                                        int height);
    // A window another program made and keeps (a Java canvas's, by its native handle, for
    // the video driver SDL runs), drawn in software into its framebuffer; SDL takes no input
    // from it and never destroys it. Its size is the other program's: a new size means a new
    // view. Null, after a log line, when SDL cannot take it.
    [[nodiscard]] static RefPtr<GLView> adoptWindow(const std::string& name,
                                                    const void* nativeWindow);

    // The mode and size that create() uses (the runner sets them from the run options), and
    // how its window opens.
    static void setDefaultMode(bool offscreen, int width, int height);
    static void setDefaultWindow(WindowLook look);
    // The renderer windows are made with (offscreen views always draw in software).
    static void setRendererChoice(RendererChoice choice);
    // With the automatic choice: asks, in a child process forked before SDL's video is up,
    // which OpenGL the machine has. A window made meanwhile draws in software at once;
    // checkRendererProbe (each pass of the window loop once a frame is shown) lets the probe
    // start, takes its answer and moves the window to OpenGL when that is a real one.
    // Without a probe started, making the window asks in-process.
    static void startRendererProbe();
    void checkRendererProbe();
    static void setContextAttributes(const ContextAttributes& attrs);
    [[nodiscard]] static ContextAttributes getContextAttributes();

    ~GLView() override;

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // The shapes (width / height) the scenes are laid out for. A frame outside them shows
    // the nearest one, scaled to fit and centred between black bars; within them the visible
    // area fills the frame. Default: any shape.
    void setAspectRange(float narrowest, float widest);
    // Size of the visible area in design units (960x540 at 16:9 with a fixed height of 540).
    [[nodiscard]] Size getVisibleSize() const;
    // The visible area fills the frame: its shape is within the aspect range.
    [[nodiscard]] bool isVisibleAreaWholeFrame() const;
    [[nodiscard]] Vec2 getVisibleOrigin() const { return {0.0f, 0.0f}; }
    // Pixels of the window or surface.
    [[nodiscard]] Size getFrameSize() const;
    // Resizes the window or the offscreen surface (tests resize an offscreen view with it as a
    // person resizes the window).
    void setFrameSize(int width, int height);
    // Pixels per design unit of the visible area as it is drawn into the frame.
    [[nodiscard]] float getScale() const;

    // Fullscreen on the window's display, at the desktop's resolution; the scene scales as on
    // a resize. An offscreen view has no fullscreen.
    void setFullscreen(bool fullscreen);
    [[nodiscard]] bool isFullscreen() const;
    // The window's place (an offscreen view: its size).
    [[nodiscard]] WindowPlace getWindowPlace() const;

    [[nodiscard]] bool isOffscreen() const { return window_ == nullptr; }
    // Drawn by SDL's software renderer into memory that stays as drawn from frame to frame
    // (an offscreen view, or a window's own framebuffer), so a frame may redraw only a part.
    [[nodiscard]] bool keepsItsPixels() const {
        return window_ == nullptr || windowSurface_ != nullptr;
    }
    // The pixels SDL's software renderer draws the view into (null when it draws otherwise).
    [[nodiscard]] SDL_Surface* getFrameSurface() const {
        return window_ == nullptr ? surface_ : windowSurface_;
    }
    // Shows the drawn frame in the window: all of it, or only `changed` (pixels, top-left
    // origin) when the view keeps its pixels. Offscreen views show nothing.
    void present(std::span<const SDL_Rect> changed);
    [[nodiscard]] const std::string& getName() const { return name_; }
    [[nodiscard]] SDL_Renderer* getRenderer() const { return renderer_; }
    [[nodiscard]] SDL_Window* getWindow() const { return window_; }

    // Engine-internal: the window changed size / was moved. A size below the window's
    // smallest (a window manager that let it through, or none at all) is sized up again.
    void onWindowResized(int width, int height);
    void onWindowMoved();

private:
    GLView() = default;
    [[nodiscard]] bool makeOffscreenSurface(int width, int height);
    void setIcon(const std::string& asset);
    void rememberWindowedPlace();
    // The frame takes the window's new size (a software framebuffer is made again).
    void takeSize(int width, int height);
    [[nodiscard]] bool makeWindowRenderer(RendererChoice choice);
    [[nodiscard]] bool makeFramebufferRenderer();
    void dropRenderer();

    std::string name_;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;       // offscreen target
    SDL_Surface* windowSurface_ = nullptr; // the window's framebuffer (SDL owns it)
    SDL_Renderer* renderer_ = nullptr;
    Size design_{960.0f, 540.0f};
    ResolutionPolicy policy_ = ResolutionPolicy::FixedHeight;
    float narrowest_ = 0.0f; // aspect range; 0 and infinity: any shape
    float widest_ = std::numeric_limits<float>::infinity();
    int minWidth_ = 0; // the window's smallest size
    int minHeight_ = 0;
    int width_ = 0;
    int height_ = 0;
    WindowPlace windowed_; // the window's place when last seen not fullscreen
};

} // namespace eng
