#include "link/serial_line.h"

#include <string>

#include "link/line_trace_record.h"
#include "platform/comm/port_map.h"

namespace timerlink {

namespace {

constexpr DWORD kMaxDevicePath = 4096 + 2;  // a path and the two NULs that end the list

}  // namespace

std::vector<CString> DiscoverPorts() {
    const comm::PortMapReading portMap;  // one reading of the port map for all 255 names
    std::vector<CString> ports;
    for (int n = 1; n <= 255; ++n) {
        CString name;
        name.Format("COM%d", n);
        // Asks where the name leads instead of opening it: an open would raise DTR on an
        // adapter and flush a port that another program is using.
        char target[kMaxDevicePath] = {};
        if (QueryDosDeviceA(name, target, sizeof(target)) != 0) ports.push_back(name);
    }
    // Names the user gave ports in the port map, listed as the COM names are: while they lead
    // to a port that is there.
    for (const std::string& own : comm::OwnPortNames()) {
        char target[kMaxDevicePath] = {};
        if (QueryDosDeviceA(own.c_str(), target, sizeof(target)) != 0)
            ports.emplace_back(own.c_str());
    }
    return ports;
}

bool ConfigurePort(HANDLE port) {
    DCB dcb{};
    dcb.DCBlength = sizeof(dcb);
    dcb.BaudRate = 9600;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = 1;
    dcb.fParity = 0;
    dcb.fOutxCtsFlow = 0;
    dcb.fOutxDsrFlow = 0;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fDsrSensitivity = 0;
    dcb.fOutX = 0;
    dcb.fInX = 0;
    dcb.fNull = 0;
    dcb.fAbortOnError = 0;
    // Whatever refuses line settings is not a serial port: nothing may be written to it.
    if (!SetCommState(port, &dcb)) return false;

    // Without its read limits a read could wait for ever.
    COMMTIMEOUTS timeouts = kByteTimeouts;
    return SetCommTimeouts(port, &timeouts) != FALSE;
}

namespace {

// The port as the line reader sees it.
class PortByteSource : public ByteSource {
  public:
    explicit PortByteSource(HANDLE port) : port_(port) {}
    Clock::time_point Now() const override { return Clock::now(); }
    bool SetReadLimits(const COMMTIMEOUTS& timeouts) override {
        COMMTIMEOUTS limits = timeouts;
        return SetCommTimeouts(port_, &limits) != FALSE;
    }
    bool ReadByte(char& byte, DWORD& count) override {
        return ReadFile(port_, &byte, 1, &count, nullptr) != FALSE;
    }

  private:
    HANDLE port_;
};

RawLine ReadRawLine(HANDLE port) {
    PortByteSource source(port);
    return ReadRawLine(source);
}

const char* TraceEnding(LineEnd end) {
    switch (end) {
        case LineEnd::Complete:
            break;
        case LineEnd::Silent:
            return "no reply within 2 s";
        case LineEnd::Overlong:
            return "line abandoned at 1024 bytes";
        case LineEnd::TooSlow:
            return "line not ended within 4 s";
        case LineEnd::Lost:
            return "the line is lost";
    }
    return "";
}

// The command's bytes, and why they did not all go out ("" when they did).
const char* WriteRaw(HANDLE port, const CString& command, bool& lost) {
    DWORD written = 0;
    lost = false;
    if (WriteFile(port, command.Bytes().data(), static_cast<DWORD>(command.GetLength()), &written,
                  nullptr))
        return "";
    // Only a timer that stopped reading runs the write out of time; the rest is a dead line.
    lost = GetLastError() != ERROR_TIMEOUT;
    return lost ? "not sent: the line is lost" : "not sent: the timer does not take bytes";
}

}  // namespace

ReplyLine ReadReplyLine(HANDLE port) {
    RawLine raw = ReadRawLine(port);
    if (trace::Active())
        trace::RecordRead(trace::Clock::now(), raw.bytes, TraceEnding(raw.reply.end));
    return raw.reply;
}

CString ReadLine(HANDLE port) {
    return ReadReplyLine(port).text;
}

bool WriteCommand(HANDLE port, const CString& command) {
    const auto sentAt = trace::Clock::now();
    bool lost = false;
    const char* failure = WriteRaw(port, command, lost);
    if (trace::Active()) trace::RecordSent(sentAt, command.Text(), failure);
    return *failure == '\0';
}

ReplyLine SendForReply(HANDLE port, const CString& command) {
    const auto sentAt = trace::Clock::now();
    bool lost = false;
    const char* failure = WriteRaw(port, command, lost);
    RawLine raw;
    if (*failure == '\0') {
        raw = ReadRawLine(port);
    } else {
        raw.reply.end = lost ? LineEnd::Lost : LineEnd::Silent;
    }
    // Written down only now that the exchange is over, so that no reply waits on the file.
    if (trace::Active()) {
        trace::RecordSent(sentAt, command.Text(), failure);
        if (*failure == '\0')
            trace::RecordRead(trace::Clock::now(), raw.bytes, TraceEnding(raw.reply.end));
    }
    return raw.reply;
}

CString SendCommand(HANDLE port, const CString& command) {
    return SendForReply(port, command).text;
}

}  // namespace timerlink
