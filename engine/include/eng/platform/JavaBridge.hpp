#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace eng {

// A static method of the Java host, found by class ("com/a/B"), name and JNI signature.
struct JavaMethodInfo {
    std::string className;
    std::string methodName;
    std::string signature;
    // What the host that found the method needs to call it (a JVM host: its class and
    // method id); shared, so a copy of the info stays callable. Empty for the other hosts.
    std::shared_ptr<const void> handle;
};

// No argument, a Java int, or a Java string.
using JavaArgument = std::variant<std::monostate, int, std::string>;

// Where static calls go: none (every method missing), a scripted one read from a --host
// file, or the JVM that loaded the library (eng/Jni.hpp).
class JavaHost {
public:
    virtual ~JavaHost() = default;
    [[nodiscard]] virtual std::optional<JavaMethodInfo>
    findStaticMethod(const std::string& className, const std::string& methodName,
                     const std::string& signature) = 0;
    // Calls the method; returns its int result (0 for void methods).
    virtual int call(const JavaMethodInfo& method, const JavaArgument& argument) = 0;
};

// The host with no Java side: every lookup fails.
class NoJavaHost final : public JavaHost {
public:
    std::optional<JavaMethodInfo> findStaticMethod(const std::string&, const std::string&,
                                                   const std::string&) override {
        return std::nullopt;
    }
    int call(const JavaMethodInfo&, const JavaArgument&) override { return 0; }
};

// Static calls into the Java host, made on the main thread. Look a method up at the
// moment of the call; when it is missing the caller logs its own line and goes on.
// Every call is written to the trace, e.g.
//   java com/tolvex/sdk/TolvexUtil.showApp(Ljava/lang/String;)V "pkg"
class JavaBridge {
public:
    [[nodiscard]] static std::optional<JavaMethodInfo>
    getStaticMethodInfo(const char* className, const char* methodName, const char* signature);

    static void callStaticVoidMethod(const JavaMethodInfo& method);
    static void callStaticVoidMethod(const JavaMethodInfo& method, int argument);
    static void callStaticVoidMethod(const JavaMethodInfo& method, const std::string& argument);
    [[nodiscard]] static int callStaticIntMethod(const JavaMethodInfo& method);

    // Replaces the host; nullptr restores the default host: the JVM's classes when the
    // library was loaded by a JVM, otherwise the host with no Java side.
    static void setHost(std::unique_ptr<JavaHost> host);
    [[nodiscard]] static JavaHost& host();
    // Makes the default host (the JVM bridge installs itself here when the library loads).
    using HostFactory = std::unique_ptr<JavaHost> (*)();
    static void setDefaultHostFactory(HostFactory factory);
};

// The scripted host of a --host file:
//   {"methods": [{"class": "com/tolvex/sdk/TolvexUtil", "name": "getOpenday",
//                 "signature": "()I", "returns": 20240101}, ...]}
// "returns" may be left out (0). Returns nullptr, after one log line, for a file that
// cannot be read or does not have that shape.
[[nodiscard]] std::unique_ptr<JavaHost> loadScriptedJavaHost(const std::string& path);
// The same from JSON text (tests build hosts inline).
[[nodiscard]] std::unique_ptr<JavaHost> parseScriptedJavaHost(const std::string& json);

} // namespace eng
