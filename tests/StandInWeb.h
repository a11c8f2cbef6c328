#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <string>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// The web of the browser tests: servers on the loopback address, which previews may not reach
// by address nor by a name that leads there. The test's Chromium resolves the names web.test and
// local.test there, and counts one port of the run as the public web: the stand-in web servers
// listen on that port, one at a time. Qt WebEngine takes Chromium's switches from the application's
// arguments after "--webEngineArgs"; its environment variable is left to the browser module.
class StandInWeb
{
public:
    // Before the application object, whose arguments these become.
    explicit StandInWeb(char *program)
    {
        port() = freePort();
        m_args = {program, "--webEngineArgs", "--host-resolver-rules=MAP *.test 127.0.0.1",
                  "--ip-address-space-overrides=127.0.0.1:" + std::to_string(port()) + "=public"};
        for (std::string &arg : m_args)
            m_argv.push_back(arg.data());
        m_argc = int(m_args.size());
        m_argv.push_back(nullptr);
    }
    int &argc() { return m_argc; }
    char **argv() { return m_argv.data(); }

    static quint16 &port()
    {
        static quint16 chosen = 0;
        return chosen;
    }

private:
    static quint16 freePort()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        quint16 found = 0;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            found = ntohs(address.sin_port);
        if (fd >= 0)
            ::close(fd);
        return found;
    }

    std::vector<std::string> m_args;
    std::vector<char *> m_argv;
    int m_argc = 0;
};

// Silence as a WAV file, 8 kHz 8-bit mono, for the players of the browser tests.
inline QByteArray silentWave(quint32 seconds)
{
    const quint32 samples = 8000 * seconds;
    QByteArray w;
    auto u32 = [&w](quint32 v) {
        for (int i = 0; i < 4; ++i)
            w.append(char((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&w](quint16 v) {
        w.append(char(v & 0xff));
        w.append(char(v >> 8));
    };
    w.append("RIFF");
    u32(36 + samples);
    w.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(8000);
    u16(1);
    u16(8);
    w.append("data");
    u32(samples);
    w.append(QByteArray(samples, char(0x80)));
    return w;
}
