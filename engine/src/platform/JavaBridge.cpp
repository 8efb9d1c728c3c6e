/*
 * Sends static Java calls to whichever JavaHost is current and traces them. A caller first
 * resolves a method with getStaticMethodInfo, then hands the resulting JavaMethodInfo to a call
 * method, and each of those goes through callAndTrace to the host. The current host is one object
 * for the whole process, replaced by setHost or setDefaultHostFactory; a NoJavaHost stands in when
 * no factory supplies one. The parsing functions build a host from JSON text that answers from a
 * fixed list and runs no Java.
 */
#include "eng/platform/JavaBridge.hpp"

#include "eng/base/Log.hpp"
#include "eng/base/Trace.hpp"
#include "platform/RapidJson.hpp"

#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

namespace eng {

namespace {

// The methods a --host file says exist, with the int each returns.
class ScriptedJavaHost final : public JavaHost {
public:
    // The three strings together identify a method, so overloads differing only in signature are
    // separate entries.
    struct Method {
        std::string className;
        std::string methodName;
        std::string signature;
        int returns = 0;
    };

    explicit ScriptedJavaHost(std::vector<Method> methods) : methods_(std::move(methods)) {}

    std::optional<JavaMethodInfo> findStaticMethod(const std::string& className,
                                                   const std::string& methodName,
                                                   const std::string& signature) override {
        if (find(className, methodName, signature) == nullptr) {
            return std::nullopt;
        }
        // The handle stays null because call() looks the method up again by its three strings.
        return JavaMethodInfo{className, methodName, signature, nullptr};
    }

    // The argument has no effect on the result. A method this host does not list, such as one
    // resolved by an earlier host, yields 0.
    int call(const JavaMethodInfo& method, const JavaArgument&) override {
        const Method* m = find(method.className, method.methodName, method.signature);
        return m != nullptr ? m->returns : 0;
    }

private:
    const Method* find(const std::string& className, const std::string& methodName,
                       const std::string& signature) const {
        // The first match wins, so a later duplicate entry is never reached. The pointer stays
        // valid because methods_ does not change after construction.
        for (const auto& m : methods_) {
            if (m.className == className && m.methodName == methodName &&
                m.signature == signature) {
                return &m;
            }
        }
        return nullptr;
    }

    std::vector<Method> methods_;
};

JavaBridge::HostFactory& defaultHostFactory() {
    static JavaBridge::HostFactory factory = nullptr;
    return factory;
}

// Never returns null, even if the factory does, which is why host() can dereference without a
// check.
std::unique_ptr<JavaHost> makeDefaultHost() {
    std::unique_ptr<JavaHost> host;
    if (defaultHostFactory() != nullptr) {
        host = defaultHostFactory()();
    }
    return host ? std::move(host) : std::make_unique<NoJavaHost>();
}

// Java calls are made on the main thread only, as the JNI rules for the host want them.
std::unique_ptr<JavaHost>& currentHost() {
    // Built on first use from the factory set by then; a factory set later takes effect because
    // setDefaultHostFactory replaces the host.
    static std::unique_ptr<JavaHost> host = makeDefaultHost();
    return host;
}

// A string argument as the trace shows it: quoted, with quotes and backslashes escaped.
std::string quoted(const std::string& text) {
    // For example, a"b\c is shown as "a\"b\\c".
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    out += '"';
    return out;
}

// The line is traced after the host returns, so whatever the host traces itself comes before it.
// An int method returning 3 ends in " -> 3"; for a void method hasResult is false and the host's
// number is left out.
int callAndTrace(const JavaMethodInfo& method, const JavaArgument& argument, bool hasResult) {
    // Appended piece by piece: GCC 12 warns (-Wrestrict) on `" " + std::to_string(...)`.
    std::string shown;
    if (const int* n = std::get_if<int>(&argument)) {
        shown += ' ';
        shown += std::to_string(*n);
    } else if (const std::string* s = std::get_if<std::string>(&argument)) {
        shown += ' ';
        shown += quoted(*s);
    }
    const int result = JavaBridge::host().call(method, argument);
    const std::string returned = hasResult ? " -> " + std::to_string(result) : std::string();
    trace("java %s.%s%s%s%s", method.className.c_str(), method.methodName.c_str(),
          method.signature.c_str(), shown.c_str(), returned.c_str());
    return result;
}

} // namespace

std::optional<JavaMethodInfo> JavaBridge::getStaticMethodInfo(const char* className,
                                                              const char* methodName,
                                                              const char* signature) {
    // Checked before the host is asked, since its parameters are std::string and cannot be built
    // from a null pointer.
    if (className == nullptr || methodName == nullptr || signature == nullptr) {
        return std::nullopt;
    }
    auto found = host().findStaticMethod(className, methodName, signature);
    if (!found) {
        trace("java missing %s.%s%s", className, methodName, signature);
    }
    return found;
}

void JavaBridge::callStaticVoidMethod(const JavaMethodInfo& method) {
    callAndTrace(method, std::monostate{}, false);
}

void JavaBridge::callStaticVoidMethod(const JavaMethodInfo& method, int argument) {
    callAndTrace(method, argument, false);
}

void JavaBridge::callStaticVoidMethod(const JavaMethodInfo& method, const std::string& argument) {
    callAndTrace(method, argument, false);
}

// A 0 may also mean that no call was made: the scripted host gives it for an unlisted method.
int JavaBridge::callStaticIntMethod(const JavaMethodInfo& method) {
    return callAndTrace(method, std::monostate{}, true);
}

void JavaBridge::setHost(std::unique_ptr<JavaHost> host) {
    // Null goes back to the default host. The previous host is destroyed here, so a reference
    // obtained from host() earlier must not be used afterwards.
    currentHost() = host ? std::move(host) : makeDefaultHost();
}

void JavaBridge::setDefaultHostFactory(HostFactory factory) {
    // Stored first because makeDefaultHost reads it. The new default also displaces a host
    // installed through setHost.
    defaultHostFactory() = factory;
    currentHost() = makeDefaultHost();
}

JavaHost& JavaBridge::host() {
    return *currentHost();
}

// All or nothing: one bad entry rejects the whole text with null. An accepted text looks like
// {"methods":[{"class":"a/B","name":"f","signature":"()I","returns":3}]}. The strings are later
// compared exactly, so they must be spelled as the caller spells them.
std::unique_ptr<JavaHost> parseScriptedJavaHost(const std::string& text) {
    json::Document doc;
    if (!json::parse(text, doc) || !doc.IsObject()) {
        logError("java host: not a JSON object");
        return nullptr;
    }
    const auto methods = std::as_const(doc).FindMember("methods");
    if (methods == doc.MemberEnd() || !methods->value.IsArray()) {
        logError("java host: \"methods\" must be an array");
        return nullptr;
    }
    std::vector<ScriptedJavaHost::Method> parsed;
    for (const auto& entry : methods->value.GetArray()) {
        // Gives null for a missing or non-text field and for an entry that is no object. The
        // pointer belongs to doc, so the strings are copied into parsed before doc goes away.
        const auto field = [&entry](const char* name) -> const char* {
            if (!entry.IsObject()) {
                return nullptr;
            }
            const auto it = entry.FindMember(name);
            return it != entry.MemberEnd() && it->value.IsString() ? it->value.GetString()
                                                                   : nullptr;
        };
        const char* cls = field("class");
        const char* name = field("name");
        const char* sig = field("signature");
        if (cls == nullptr || name == nullptr || sig == nullptr) {
            // Each earlier entry was pushed, so parsed.size() is the zero-based index of the bad
            // one.
            logError("java host: method %zu needs text \"class\", \"name\" and \"signature\"",
                     parsed.size());
            return nullptr;
        }
        int returns = 0;
        // FindMember needs an object, which the field checks above have already established.
        // Without "returns" the method gives 0; 1.5 or 2147483648 is refused, not rounded or cut.
        if (const auto r = entry.FindMember("returns"); r != entry.MemberEnd()) {
            if (!r->value.IsInt()) {
                logError("java host: \"returns\" of %s.%s must be a 32-bit integer", cls, name);
                return nullptr;
            }
            returns = r->value.GetInt();
        }
        parsed.push_back({cls, name, sig, returns});
    }
    return std::make_unique<ScriptedJavaHost>(std::move(parsed));
}

std::unique_ptr<JavaHost> loadScriptedJavaHost(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        logError("java host: cannot read %s", path.c_str());
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    auto host = parseScriptedJavaHost(text.str());
    // The parser has already logged the reason; this adds which file it was.
    if (!host) {
        logError("java host: %s is not a host file", path.c_str());
    }
    return host;
}

} // namespace eng
