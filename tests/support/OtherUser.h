// Files seen through another user's rights. The tests run as root on the build machines, and root reads
// and writes past any permission bits; inside this scope the thread's file-system user is "nobody", so a
// file without read right or a folder without write right refuses as it would refuse a clerk. Outside
// root it does nothing: the permission bits alone already refuse.
#pragma once

#include <sys/fsuid.h>
#include <unistd.h>

class AsOtherUser {
public:
    static constexpr uid_t Nobody = 65534;

    AsOtherUser()
        : m_active(::geteuid() == 0)
    {
        if (m_active) {
            ::setfsgid(Nobody);
            ::setfsuid(Nobody);
        }
    }
    ~AsOtherUser()
    {
        if (m_active) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
    }
    AsOtherUser(const AsOtherUser&) = delete;
    AsOtherUser& operator=(const AsOtherUser&) = delete;

private:
    bool m_active;
};
