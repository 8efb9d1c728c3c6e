package com.tarvolen.lumbrix.jvmtest;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * What the test's Java host was asked, in order. The host classes call {@link #enter} first
 * thing in every method; the system property {@code lumbrix.test.throw} (method names,
 * comma-separated) makes those methods throw afterwards.
 */
public final class HostCalls {
    private static final List<String> calls = new ArrayList<>();
    private static final List<String> offThread = new ArrayList<>();
    private static volatile Thread engineThread;

    private HostCalls() {}

    /** The thread that drives the engine; every host call must come on it. */
    public static void setEngineThread(Thread thread) {
        engineThread = thread;
    }

    /** Records the call; throws when the test asked this method to fail. */
    public static synchronized void enter(String method, String call) {
        calls.add(call);
        Thread engine = engineThread;
        if (engine != null && Thread.currentThread() != engine) {
            offThread.add(call + " on " + Thread.currentThread().getName());
        }
        String failing = System.getProperty("lumbrix.test.throw", "");
        if (Arrays.asList(failing.split(",")).contains(method)) {
            throw new IllegalStateException("host failure in " + method);
        }
    }

    /** The calls recorded since the last take. */
    public static synchronized List<String> take() {
        List<String> out = new ArrayList<>(calls);
        calls.clear();
        return out;
    }

    /** Calls that came on another thread than the engine's. */
    public static synchronized List<String> offThread() {
        return new ArrayList<>(offThread);
    }
}
