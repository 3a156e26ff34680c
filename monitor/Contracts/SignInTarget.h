// What a sign-in hands to the monitor window: the values it keeps and the
// first synchronisation it starts. The sign-in check calls it; the monitor
// window (and a test standing in for it) implements it.
#pragma once

#include <cstdint>
#include <string>

// The sign-in values the monitor window keeps.
struct SignInValues {
    std::u16string account;
    std::u16string password;  // plain
    std::u16string mailHost;  // web host setting as read for this sign-in
    std::u16string mailPort;
};

// A login to record in login.db (see SaveLogin).
struct LoginToSave {
    std::u16string account;
    std::u16string password;  // plain
    bool remember = false;
    bool autoLogin = false;
    int32_t time = 0;
};

// What the monitor window does with a successful sign-in.
class CSignInTarget {
public:
    virtual ~CSignInTarget() = default;
    virtual void SetSignInValues(const SignInValues& values) = 0;
    // A sign-in that went on without the POP3 server's word on the password:
    // the login is recorded only once the service has accepted the password
    // (the first reply of the synchronisation that follows), so that a typo
    // never replaces the saved password. Comes after SetSignInValues, which
    // forgets a login still waiting.
    virtual void SaveLoginOnceAccepted(const LoginToSave& login) = 0;
    // Starts the synchronisation of the private address book; its end decides
    // whether the user is signed in.
    virtual void SyncPersonal() = 0;
};
