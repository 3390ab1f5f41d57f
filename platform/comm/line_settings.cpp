/*
 * Turns a DCB into terminal settings field by field, each field through its own table or switch
 * that returns nothing for an unknown value. TermiosFromDcb refuses the whole DCB if any field has
 * no translation or asks for an unsupported feature. It starts from the device's current settings,
 * makes them raw, and then sets framing, flow control and speed. SpeedMatches is meant to be
 * called after the settings are applied and read back.
 */
#include "platform/comm/line_settings.h"

#include <array>
#include <utility>

namespace comm {
namespace {

// Parity codes for mark and space, set beside NOPARITY, ODDPARITY and EVENPARITY.
constexpr BYTE kMarkParity = 3;
constexpr BYTE kSpaceParity = 4;

// Only these exact rates are accepted: a rate between two entries, such as 14400, is not rounded
// and makes the DCB refused.
constexpr std::array<std::pair<DWORD, speed_t>, 30> kSpeeds{{
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
}};

std::optional<tcflag_t> CharacterSize(BYTE byte_size) {
    switch (byte_size) {
        case 5:
            return CS5;
        case 6:
            return CS6;
        case 7:
            return CS7;
        case 8:
            return CS8;
        default:
            return std::nullopt;
    }
}

std::optional<tcflag_t> ParityFlags(BYTE parity) {
    switch (parity) {
        case NOPARITY:
            return 0;
        case ODDPARITY:
            return PARENB | PARODD;
        case EVENPARITY:
            return PARENB;
        case kMarkParity:
            // With CMSPAR the parity bit is fixed: PARODD set makes it always 1 (mark), and PARODD
            // clear makes it always 0 (space).
            return PARENB | CMSPAR | PARODD;
        case kSpaceParity:
            return PARENB | CMSPAR;
        default:
            return std::nullopt;
    }
}

std::optional<tcflag_t> StopBitFlags(BYTE stopBits) {
    switch (stopBits) {
        case ONESTOPBIT:
            return 0;
        case TWOSTOPBITS:
            return CSTOPB;
        default:
            return std::nullopt;  // 1.5 stop bits have no terminal setting
    }
}

// Every flag a DCB sets for framing is cleared first, so no size, parity or stop bit from the
// current settings survives beside the new ones.
constexpr tcflag_t kFramingFlags = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;

}  // namespace

std::optional<speed_t> SpeedFromBaudRate(DWORD baudRate) {
    for (const auto& [rate, speed] : kSpeeds) {
        if (rate == baudRate) {
            return speed;
        }
    }
    return std::nullopt;
}

std::optional<termios> TermiosFromDcb(const DCB& dcb, const termios& current) {
    const auto speed = SpeedFromBaudRate(dcb.BaudRate);
    const auto size = CharacterSize(dcb.ByteSize);
    const auto parity = ParityFlags(dcb.Parity);
    const auto stopBits = StopBitFlags(dcb.StopBits);
    // One unsupported flag is enough to refuse, even when speed and framing are valid.
    const bool unsupported =
        dcb.fOutxDsrFlow || dcb.fDsrSensitivity || dcb.fNull ||
        (dcb.fDtrControl != DTR_CONTROL_DISABLE && dcb.fDtrControl != DTR_CONTROL_ENABLE);
    if (!speed || !size || !parity || !stopBits || unsupported) {
        return std::nullopt;
    }

    termios t = current;
    // Bytes pass untouched both ways: no echo, no line editing, no signals from ^C,
    // no CR/LF translation, no XON/XOFF unless asked for below.
    cfmakeraw(&t);
    // These input flags are cleared here because cfmakeraw leaves them as they were; without this,
    // an inherited IXANY or INPCK would still act.
    t.c_iflag &= ~(IXOFF | IXANY | INPCK | IGNPAR | IMAXBEL);
    t.c_cflag &= ~(kFramingFlags | CRTSCTS);
    t.c_cflag |= CLOCAL | CREAD | *size | *parity | *stopBits;
    // Checking parity only makes sense when the line carries a parity bit: fParity together with
    // NOPARITY leaves INPCK off.
    if (dcb.fParity && *parity != 0) {
        t.c_iflag |= INPCK;
    }
    if (dcb.fOutxCtsFlow) {
        t.c_cflag |= CRTSCTS;
    }
    if (dcb.fOutX) {
        t.c_iflag |= IXON;
    }
    if (dcb.fInX) {
        t.c_iflag |= IXOFF;
    }
    // The descriptor is non-blocking; VMIN 1 keeps "nothing there" (EAGAIN) apart from
    // "far end gone" (0) in read().
    t.c_cc[VMIN] = 1;
    // With VTIME 0 there is no inter-byte timer, so read() returns as soon as one byte has
    // arrived.
    t.c_cc[VTIME] = 0;
    // Input and output always get the same speed, since a DCB carries only one rate.
    cfsetispeed(&t, *speed);
    cfsetospeed(&t, *speed);
    return t;
}

// Both directions are compared, because a driver may have kept either one at its old speed.
bool SpeedMatches(const termios& wanted, const termios& actual) {
    return cfgetospeed(&actual) == cfgetospeed(&wanted) &&
           cfgetispeed(&actual) == cfgetispeed(&wanted);
}

}  // namespace comm
