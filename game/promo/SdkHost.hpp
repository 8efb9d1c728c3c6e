#pragma once

// Calls into the Java host's SDK utility class that the promotion layers make.

#include <string>

namespace lumbrix::promo {

inline constexpr const char* kSdkClass = "com/tolvex/sdk/TolvexUtil";

// Calls the static void method with one int; logs `missingLine` when the host lacks it.
void callSdkVoid(const char* method, int argument, const char* missingLine);
// The same with one Java string made from UTF-8 text.
void callSdkVoid(const char* method, const std::string& argument, const char* missingLine);
// Calls the static int method "()I"; false (nothing called) when the host lacks it.
[[nodiscard]] bool callSdkInt(const char* method, int& result);

} // namespace lumbrix::promo
