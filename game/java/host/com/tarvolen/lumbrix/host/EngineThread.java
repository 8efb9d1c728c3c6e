package com.tarvolen.lumbrix.host;

import com.tarvolen.lumbrix.engine.EngineBridge;
import java.io.BufferedWriter;
import java.io.IOException;
import java.lang.management.ManagementFactory;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.concurrent.locks.LockSupport;

/**
 * The engine's thread, as a phone's GL thread: it starts the engine, runs its frames at 60 a
 * second and shows each one, and stops the engine at the end. While the window is minimised
 * it waits and calls nothing at all.
 */
final class EngineThread extends Thread {
    static final String NAME = "lumbrix-render";
    private static final long FRAME_NANOS = 1_000_000_000L / 60;
    // Further behind than this (a slow frame, a suspended process), the lost time is not
    // played: the game goes on from now.
    private static final long MOST_FRAMES_AT_ONCE = 4;

    private final Host host;
    private final GameCanvas canvas;
    private final Object gate = new Object();
    private boolean pauseWanted; // under gate
    private boolean stopWanted;
    private volatile boolean finished;

    EngineThread(Host host, GameCanvas canvas) {
        super(NAME);
        this.host = host;
        this.canvas = canvas;
    }

    void pauseFrames() {
        synchronized (gate) {
            pauseWanted = true;
        }
    }

    void resumeFrames() {
        synchronized (gate) {
            pauseWanted = false;
            gate.notifyAll();
        }
        LockSupport.unpark(this);
    }

    void requestStop() {
        synchronized (gate) {
            stopWanted = true;
            gate.notifyAll();
        }
        LockSupport.unpark(this);
    }

    /** True once the engine has stopped (or never started). */
    boolean finished() {
        return finished;
    }

    @Override
    public void run() {
        Options o = host.options;
        HostLog.engineStarting(this);
        boolean started = EngineBridge.nativeStart(o.assets.toString(), o.dataDir.toString(),
                o.dataDir.resolve("log.txt").toString(), o.width, o.height, 0);
        if (!started) {
            HostLog.engineRunning(false);
            finished = true;
            host.startFailed(EngineBridge.nativeStartProblem());
            return;
        }
        HostLog.engineRunning(true);
        HostLog.line("the game runs in a window of " + o.width + " x " + o.height
                + " pixels; data folder " + o.dataDir);
        canvas.handOver(o.windowSurface);
        if (o.level >= 0) {
            EngineBridge.nativePlayLevel(o.level, o.autoplay);
        }
        boolean endedItself = false;
        try (FrameLog frameLog = new FrameLog(host)) {
            endedItself = frames(frameLog);
        } finally {
            HostLog.line(endedItself ? "the game ended itself" : "stopping the engine");
            HostLog.engineRunning(false);
            EngineBridge.nativeStop();
            finished = true;
            host.engineStopped();
        }
    }

    /** The frames until a stop is asked for (false) or the game ends itself (true). */
    private boolean frames(FrameLog frameLog) {
        long origin = System.nanoTime();
        long done = 0;
        while (true) {
            synchronized (gate) {
                if (stopWanted) {
                    return false;
                }
                if (pauseWanted) {
                    // The queued pause is delivered; then nothing runs until the window is back.
                    EngineBridge.nativeStep(0);
                    while (pauseWanted && !stopWanted) {
                        try {
                            gate.wait();
                        } catch (InterruptedException e) {
                            stopWanted = true;
                        }
                    }
                    origin = System.nanoTime();
                    done = 0;
                    continue;
                }
            }
            long now = System.nanoTime();
            long due = (now - origin) / FRAME_NANOS - done;
            if (due <= 0) {
                LockSupport.parkNanos(origin + (done + 1) * FRAME_NANOS - now);
                continue;
            }
            if (due > MOST_FRAMES_AT_ONCE) {
                origin = now - FRAME_NANOS;
                done = 0;
                due = 1;
            }
            boolean running = EngineBridge.nativeStep((int) due);
            done += due;
            host.exitGuard.engineCallDone();
            if (!running) {
                return true;
            }
            frameLog.add(canvas.showFrame());
        }
    }

    /** --frame-log: wall clock and process CPU in ns, shown or not, and 0 (no transitions). */
    private static final class FrameLog implements AutoCloseable {
        private BufferedWriter out;
        private final com.sun.management.OperatingSystemMXBean os;

        FrameLog(Host host) {
            os = host.options.frameLog == null ? null
                    : (com.sun.management.OperatingSystemMXBean)
                            ManagementFactory.getOperatingSystemMXBean();
            if (host.options.frameLog != null) {
                try {
                    out = Files.newBufferedWriter(host.options.frameLog, StandardCharsets.UTF_8);
                } catch (IOException e) {
                    HostLog.problem("frame log " + host.options.frameLog + ": cannot be written");
                }
            }
        }

        void add(boolean shown) {
            if (out == null) {
                return;
            }
            try {
                out.write(System.nanoTime() + " " + os.getProcessCpuTime() + " " + (shown ? 1 : 0)
                        + " 0\n");
            } catch (IOException e) {
                close();
            }
        }

        @Override
        public void close() {
            if (out != null) {
                try {
                    out.close();
                } catch (IOException e) {
                    // the log is only for the benchmark
                }
                out = null;
            }
        }
    }
}
