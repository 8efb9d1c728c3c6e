package com.tarvolen.lumbrix.engine;

/**
 * The entries of the native library {@code liblumbrix.so} that a Java activity drives. The
 * host loads the library itself ({@code System.loadLibrary("lumbrix")}) before the first call.
 *
 * <p>Every entry but {@link #nativeStart} does nothing (after one line on standard error) until
 * the engine has started. All of them belong to one thread at a time, the one that draws: the
 * engine's main thread. Only the activity's {@code ControlSound} may come from any thread.
 */
public final class EngineBridge {
    /** Touch phases of {@link #nativeTouch}. */
    public static final int TOUCH_DOWN = 0;
    public static final int TOUCH_MOVE = 1;
    public static final int TOUCH_UP = 2;
    public static final int TOUCH_CANCEL = 3;

    private EngineBridge() {}

    /**
     * Starts the engine once per process: makes the application object, launches it and runs
     * the home screen in an offscreen surface of {@code widthPx} x {@code heightPx} pixels.
     *
     * @param assetsDir the folder the game's assets are read from
     * @param dataDir the writable folder (settings, downloaded icons); created when missing
     * @param logFile the file every log line also goes to; null or empty: standard error only
     * @param epochSeconds 0 for the real clock; otherwise the wall-clock time the game sees,
     *     fixed for the run
     * @return true when the game runs; false when it cannot start, and for every later call
     */
    public static native boolean nativeStart(String assetsDir, String dataDir, String logFile,
            int widthPx, int heightPx, long epochSeconds);

    /** Runs that many frames of 1/60 s (a host calls it once per display refresh). */
    public static native void nativeStep(int frames);

    /**
     * One touch event in pixels of the surface, origin top left, y down.
     *
     * @param phase {@link #TOUCH_DOWN}, {@link #TOUCH_MOVE}, {@link #TOUCH_UP} or
     *     {@link #TOUCH_CANCEL}
     */
    public static native void nativeTouch(int phase, float xPx, float yPx);

    /** The back key, pressed and released. */
    public static native void nativeKeyBack();

    /** The app goes to the background: nothing advances until {@link #nativeResume}. */
    public static native void nativePause();

    /** The app returns from the background. */
    public static native void nativeResume();

    /** Draws the current frame and writes it as PNG; false when it cannot be written. */
    public static native boolean nativeScreenshot(String pngPath);

    /** The running scene's node tree as JSON text (empty before the start). */
    public static native String nativeDumpScene();
}
