// Writing raw jobs to a device or file with a deadline on every write.
#include "DeviceTransport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

QString systemText(int error)
{
    return qt_error_string(error);
}

// A write to a pipe whose reader has gone raises SIGPIPE, which would end the program. The signal is
// held back for this thread while the bytes go out and any that was raised is taken off again, so the
// write simply fails with EPIPE.
class SigPipeGuard {
public:
    SigPipeGuard()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_old);
    }
    ~SigPipeGuard()
    {
        if (!m_wasPending) {
            const timespec none { 0, 0 };
            while (sigtimedwait(&m_pipe, nullptr, &none) == -1 && errno == EINTR) { }
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }

private:
    sigset_t m_pipe;
    sigset_t m_old;
    bool m_wasPending = false;
};

} // namespace

DeviceTransport::DeviceTransport(int writeTimeoutMs)
    : m_writeTimeoutMs(writeTimeoutMs)
{
}

DeviceTransport::~DeviceTransport()
{
    close();
}

bool DeviceTransport::open(const QString& path)
{
    m_path = path;
    m_broken = false;
    int flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_APPEND;
    if (!path.startsWith(QLatin1String("/dev/")))
        flags |= O_CREAT;
    const QByteArray name = QFile::encodeName(path);
    int fd;
    do {
        fd = ::open(name.constData(), flags, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        setError(RawPrintText::cannotOpen(path, systemText(errno)));
        return false;
    }
    // A printer port must pass every byte as it is: no line-end translation by the terminal driver.
    termios tio;
    m_tty = isatty(fd);
    if (m_tty && tcgetattr(fd, &tio) == 0) {
        tio.c_oflag &= ~tcflag_t(OPOST);
        tcsetattr(fd, TCSANOW, &tio);
    }
    m_fd = fd;
    return true;
}

qint64 DeviceTransport::write(const char* data, qint64 count)
{
    if (m_fd < 0 || m_broken || count <= 0)
        return 0;
    SigPipeGuard guard;
    QDeadlineTimer deadline(m_writeTimeoutMs);
    qint64 done = 0;
    while (done < count) {
        const ssize_t n = ::write(m_fd, data + done, size_t(count - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            setError(RawPrintText::writeFailed(m_path, systemText(errno)));
            m_broken = true;
            break;
        }
        // The device is busy: wait for room until the deadline.
        const qint64 left = deadline.remainingTime();
        if (left == 0) {
            setError(RawPrintText::timedOut(m_path));
            m_broken = true;
            break;
        }
        pollfd p { m_fd, POLLOUT, 0 };
        const int r = ::poll(&p, 1, int(left));
        if (r < 0 && errno != EINTR) {
            setError(RawPrintText::writeFailed(m_path, systemText(errno)));
            m_broken = true;
            break;
        }
        if (r == 0) {
            setError(RawPrintText::timedOut(m_path));
            m_broken = true;
            break;
        }
        if (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) && !(p.revents & POLLOUT)) {
            setError(RawPrintText::writeFailed(m_path, systemText(p.revents & POLLHUP ? EPIPE : EIO)));
            m_broken = true;
            break;
        }
    }
    return done;
}

bool DeviceTransport::endDocument()
{
    if (m_broken)
        return false;
    if (!m_tty)
        return true;
    // A serial port still holds what the printer has not taken yet; wait for it, within the deadline.
    QDeadlineTimer deadline(m_writeTimeoutMs);
    for (;;) {
        int queued = 0;
        if (::ioctl(m_fd, TIOCOUTQ, &queued) != 0 || queued <= 0)
            return true;
        if (deadline.hasExpired()) {
            setError(RawPrintText::timedOut(m_path));
            m_broken = true;
            return false;
        }
        ::usleep(10000);
    }
}

bool DeviceTransport::abortDocument()
{
    // What the port has not sent yet belongs to the abandoned document.
    if (m_tty && m_fd >= 0)
        tcflush(m_fd, TCOFLUSH);
    return true;
}

bool DeviceTransport::close()
{
    if (m_fd < 0)
        return true;
    const int fd = m_fd;
    m_fd = -1;
    // Closing a port waits for its queue to empty; what an offline printer did not take is dropped so
    // that the close cannot hang.
    if (m_tty && m_broken)
        tcflush(fd, TCOFLUSH);
    if (::close(fd) != 0 && errno != EINTR) {
        setError(RawPrintText::writeFailed(m_path, systemText(errno)));
        return false;
    }
    return true;
}
