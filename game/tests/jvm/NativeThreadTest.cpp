// The Java bridge called from a thread the JVM never started: the bridge attaches it for the
// call and detaches it when the thread ends (otherwise the JVM could not shut down: it waits
// for every attached thread). A real JVM created in this process, with the tests' recording
// host classes on its class path.
#include "eng/jni/Jni.hpp"
#include "eng/platform/JavaBridge.hpp"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

class NativeThread : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string classPath = "-Djava.class.path=" JVMTEST_CLASS_PATH;
        std::string checked = "-Xcheck:jni";
        JavaVMOption options[] = {{classPath.data(), nullptr}, {checked.data(), nullptr}};
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_6;
        args.nOptions = 2;
        args.options = options;
        void* env = nullptr;
        ASSERT_EQ(JNI_CreateJavaVM(&vm_, &env, &args), JNI_OK);
        eng::jni::keepJavaVM(vm_);
    }
    static void TearDownTestSuite() {
        eng::jni::keepJavaVM(nullptr);
        // Waits for every attached thread that is not a daemon: a thread the bridge left
        // attached would keep this from returning (and the test would time out).
        EXPECT_EQ(vm_->DestroyJavaVM(), JNI_OK);
    }

    // What the recording host was asked, read on this (the JVM's main) thread.
    static std::vector<std::string> takeCalls() {
        void* found = nullptr;
        EXPECT_EQ(vm_->GetEnv(&found, JNI_VERSION_1_6), JNI_OK);
        auto* env = static_cast<JNIEnv*>(found);
        // Every call checked, as -Xcheck:jni wants.
        const auto ok = [env] {
            const bool thrown = env->ExceptionCheck() == JNI_TRUE;
            EXPECT_FALSE(thrown);
            return !thrown;
        };
        std::vector<std::string> out;
        jclass calls = env->FindClass("com/tarvolen/lumbrix/jvmtest/HostCalls");
        jclass listType = env->FindClass("java/util/List");
        if (!ok()) {
            return out;
        }
        jmethodID take = env->GetStaticMethodID(calls, "take", "()Ljava/util/List;");
        jmethodID size = env->GetMethodID(listType, "size", "()I");
        jmethodID get = env->GetMethodID(listType, "get", "(I)Ljava/lang/Object;");
        if (!ok()) {
            return out;
        }
        jobject list = env->CallStaticObjectMethod(calls, take);
        const jint count = ok() ? env->CallIntMethod(list, size) : 0;
        for (jint i = 0; ok() && i < count; ++i) {
            auto* text = static_cast<jstring>(env->CallObjectMethod(list, get, i));
            if (ok()) {
                out.push_back(eng::jni::toUtf8(env, text));
            }
            env->DeleteLocalRef(text);
        }
        env->DeleteLocalRef(list);
        env->DeleteLocalRef(listType);
        env->DeleteLocalRef(calls);
        return out;
    }

    static JavaVM* vm_;
};

JavaVM* NativeThread::vm_ = nullptr;

TEST_F(NativeThread, CallsFromAThreadTheJvmDoesNotKnowReachTheHost) {
    eng::JavaBridge::setHost(nullptr); // the JVM's classes
    for (int round = 0; round < 3; ++round) {
        std::thread worker([] {
            const auto info = eng::JavaBridge::getStaticMethodInfo(
                "com/tarvolen/lumbrix/LumbrixActivity", "info", "(I)V");
            ASSERT_TRUE(info);
            eng::JavaBridge::callStaticVoidMethod(*info, 1001);
            const auto pkgType = eng::JavaBridge::getStaticMethodInfo("com/tolvex/sdk/TolvexUtil",
                                                                      "getPkgType", "()I");
            ASSERT_TRUE(pkgType);
            EXPECT_EQ(eng::JavaBridge::callStaticIntMethod(*pkgType), 1);
            EXPECT_FALSE(
                eng::JavaBridge::getStaticMethodInfo("com/tolvex/sdk/Missing", "x", "()V"));
        });
        worker.join();
    }
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"info 1001", "getPkgType", "info 1001",
                                                     "getPkgType", "info 1001", "getPkgType"}));
}

} // namespace
