// Every key of the keyboard picture and every media or launch key, as public
// references give them, typed in by hand so that the tables under test are
// checked against something they were not written from:
// - evdev: the kernel's include/uapi/linux/input-event-codes.h, and for the
//   keys of a USB keyboard drivers/hid/hid-input.c (keyboard page through
//   hid_keyboard[], consumer page through its switch);
// - vk: Microsoft's virtual-key code table (winuser.h, "Virtual-Key Codes");
// - scan, extended: Microsoft's keyboard scan code table (set 1 make codes,
//   in Microsoft's scan code document); extended is the 0xE0 prefix, which a
//   low-level hook reports as LLKHF_EXTENDED. Num Lock is reported extended
//   by the hook although its make code has no prefix.
#pragma once

#include <cstdint>

#include "input/key_decision.h"

namespace keydeck::reference {

struct ReferenceKey {
    const char* name;     // the picture's name, or a description for keys not on it
    std::uint16_t evdev;  // as the kernel reports the key
    std::uint8_t vk;
    std::uint8_t scan;
    bool extended;
    bool onPicture;
    // The evdev key this (vk, extended) is sent as. A USB keyboard reports some
    // media keys with other codes than a PS/2 one; those rows are read only.
    bool sentBack;
};

inline constexpr ReferenceKey kReferenceKeys[] = {
    // name, evdev, vk, scan, extended, picture, sent back
    {"Esc", 1, 0x1B, 0x01, false, true, true},
    {"F1", 59, 0x70, 0x3B, false, true, true},
    {"F2", 60, 0x71, 0x3C, false, true, true},
    {"F3", 61, 0x72, 0x3D, false, true, true},
    {"F4", 62, 0x73, 0x3E, false, true, true},
    {"F5", 63, 0x74, 0x3F, false, true, true},
    {"F6", 64, 0x75, 0x40, false, true, true},
    {"F7", 65, 0x76, 0x41, false, true, true},
    {"F8", 66, 0x77, 0x42, false, true, true},
    {"F9", 67, 0x78, 0x43, false, true, true},
    {"F10", 68, 0x79, 0x44, false, true, true},
    {"F11", 87, 0x7A, 0x57, false, true, true},
    {"F12", 88, 0x7B, 0x58, false, true, true},
    {"PrintScreen", 99, 0x2C, 0x37, true, true, true},
    {"ScrollLock", 70, 0x91, 0x46, false, true, true},
    {"Pause", 119, 0x13, 0x45, false, true, true},
    {"~", 41, 0xC0, 0x29, false, true, true},
    {"1", 2, 0x31, 0x02, false, true, true},
    {"2", 3, 0x32, 0x03, false, true, true},
    {"3", 4, 0x33, 0x04, false, true, true},
    {"4", 5, 0x34, 0x05, false, true, true},
    {"5", 6, 0x35, 0x06, false, true, true},
    {"6", 7, 0x36, 0x07, false, true, true},
    {"7", 8, 0x37, 0x08, false, true, true},
    {"8", 9, 0x38, 0x09, false, true, true},
    {"9", 10, 0x39, 0x0A, false, true, true},
    {"0", 11, 0x30, 0x0B, false, true, true},
    {"-", 12, 0xBD, 0x0C, false, true, true},
    {"=", 13, 0xBB, 0x0D, false, true, true},
    {"Backspace", 14, 0x08, 0x0E, false, true, true},
    {"Insert", 110, 0x2D, 0x52, true, true, true},
    {"Home", 102, 0x24, 0x47, true, true, true},
    {"PageUp", 104, 0x21, 0x49, true, true, true},
    {"NumLock", 69, 0x90, 0x45, true, true, true},
    {"Pad /", 98, 0x6F, 0x35, true, true, true},
    {"Pad *", 55, 0x6A, 0x37, false, true, true},
    {"Pad -", 74, 0x6D, 0x4A, false, true, true},
    {"Tab", 15, 0x09, 0x0F, false, true, true},
    {"Q", 16, 0x51, 0x10, false, true, true},
    {"W", 17, 0x57, 0x11, false, true, true},
    {"E", 18, 0x45, 0x12, false, true, true},
    {"R", 19, 0x52, 0x13, false, true, true},
    {"T", 20, 0x54, 0x14, false, true, true},
    {"Y", 21, 0x59, 0x15, false, true, true},
    {"U", 22, 0x55, 0x16, false, true, true},
    {"I", 23, 0x49, 0x17, false, true, true},
    {"O", 24, 0x4F, 0x18, false, true, true},
    {"P", 25, 0x50, 0x19, false, true, true},
    {"[", 26, 0xDB, 0x1A, false, true, true},
    {"]", 27, 0xDD, 0x1B, false, true, true},
    {"\\", 43, 0xDC, 0x2B, false, true, true},
    {"Delete", 111, 0x2E, 0x53, true, true, true},
    {"End", 107, 0x23, 0x4F, true, true, true},
    {"PageDown", 109, 0x22, 0x51, true, true, true},
    {"Pad 7", 71, 0x67, 0x47, false, true, true},
    {"Pad 8", 72, 0x68, 0x48, false, true, true},
    {"Pad 9", 73, 0x69, 0x49, false, true, true},
    {"Pad +", 78, 0x6B, 0x4E, false, true, true},
    {"CapsLock", 58, 0x14, 0x3A, false, true, true},
    {"A", 30, 0x41, 0x1E, false, true, true},
    {"S", 31, 0x53, 0x1F, false, true, true},
    {"D", 32, 0x44, 0x20, false, true, true},
    {"F", 33, 0x46, 0x21, false, true, true},
    {"G", 34, 0x47, 0x22, false, true, true},
    {"H", 35, 0x48, 0x23, false, true, true},
    {"J", 36, 0x4A, 0x24, false, true, true},
    {"K", 37, 0x4B, 0x25, false, true, true},
    {"L", 38, 0x4C, 0x26, false, true, true},
    {";", 39, 0xBA, 0x27, false, true, true},
    {"\xE2\x80\x98", 40, 0xDE, 0x28, false, true, true},  // the apostrophe key
    {"Enter", 28, 0x0D, 0x1C, false, true, true},
    {"Pad 4", 75, 0x64, 0x4B, false, true, true},
    {"Pad 5", 76, 0x65, 0x4C, false, true, true},
    {"Pad 6", 77, 0x66, 0x4D, false, true, true},
    {"ShiftLeft", 42, 0xA0, 0x2A, false, true, true},
    {"Z", 44, 0x5A, 0x2C, false, true, true},
    {"X", 45, 0x58, 0x2D, false, true, true},
    {"C", 46, 0x43, 0x2E, false, true, true},
    {"V", 47, 0x56, 0x2F, false, true, true},
    {"B", 48, 0x42, 0x30, false, true, true},
    {"N", 49, 0x4E, 0x31, false, true, true},
    {"M", 50, 0x4D, 0x32, false, true, true},
    {",", 51, 0xBC, 0x33, false, true, true},
    {".", 52, 0xBE, 0x34, false, true, true},
    {"/", 53, 0xBF, 0x35, false, true, true},
    {"ShiftRight", 54, 0xA1, 0x36, false, true, true},
    {"ArrowUp", 103, 0x26, 0x48, true, true, true},
    {"Pad 1", 79, 0x61, 0x4F, false, true, true},
    {"Pad 2", 80, 0x62, 0x50, false, true, true},
    {"Pad 3", 81, 0x63, 0x51, false, true, true},
    {"Pad Enter", 96, 0x0D, 0x1C, true, true, true},
    {"CtrlLeft", 29, 0xA2, 0x1D, false, true, true},
    {"WinLeft", 125, 0x5B, 0x5B, true, true, true},
    {"AltLeft", 56, 0xA4, 0x38, false, true, true},
    {"SpaceBar", 57, 0x20, 0x39, false, true, true},
    {"AltRight", 100, 0xA5, 0x38, true, true, true},
    {"WinRight", 126, 0x5C, 0x5C, true, true, true},
    {"App", 127, 0x5D, 0x5D, true, true, true},
    {"CtrlRight", 97, 0xA3, 0x1D, true, true, true},
    {"ArrowLeft", 105, 0x25, 0x4B, true, true, true},
    {"ArrowDown", 108, 0x28, 0x50, true, true, true},
    {"ArrowRight", 106, 0x27, 0x4D, true, true, true},
    {"Pad 0", 82, 0x60, 0x52, false, true, true},
    {"Pad .", 83, 0x6E, 0x53, false, true, true},
    // Keys of full-size keyboards that the picture does not show.
    {"ISO backslash", 86, 0xE2, 0x56, false, false, true},
    {"F13", 183, 0x7C, 0x64, false, false, true},
    {"F14", 184, 0x7D, 0x65, false, false, true},
    {"F15", 185, 0x7E, 0x66, false, false, true},
    {"F16", 186, 0x7F, 0x67, false, false, true},
    {"F17", 187, 0x80, 0x68, false, false, true},
    {"F18", 188, 0x81, 0x69, false, false, true},
    {"F19", 189, 0x82, 0x6A, false, false, true},
    {"F20", 190, 0x83, 0x6B, false, false, true},
    {"F21", 191, 0x84, 0x6C, false, false, true},
    {"F22", 192, 0x85, 0x6D, false, false, true},
    {"F23", 193, 0x86, 0x6E, false, false, true},
    {"F24", 194, 0x87, 0x76, false, false, true},
    // Media and launch keys, with the codes of a PS/2 keyboard...
    {"Mute", 113, 0xAD, 0x20, true, false, true},
    {"Volume down", 114, 0xAE, 0x2E, true, false, true},
    {"Volume up", 115, 0xAF, 0x30, true, false, true},
    {"Next track", 163, 0xB0, 0x19, true, false, true},
    {"Previous track", 165, 0xB1, 0x10, true, false, true},
    {"Stop media", 166, 0xB2, 0x24, true, false, true},
    {"Play/Pause", 164, 0xB3, 0x22, true, false, true},
    {"Mail", 155, 0xB4, 0x6C, true, false, true},
    {"Media select", 226, 0xB5, 0x6D, true, false, true},
    {"My computer", 157, 0xB6, 0x6B, true, false, true},
    {"Calculator", 140, 0xB7, 0x21, true, false, true},
    {"Browser back", 158, 0xA6, 0x6A, true, false, true},
    {"Browser forward", 159, 0xA7, 0x69, true, false, true},
    {"Browser refresh", 173, 0xA8, 0x67, true, false, true},
    {"Browser stop", 128, 0xA9, 0x68, true, false, true},
    {"Browser search", 217, 0xAA, 0x65, true, false, true},
    {"Browser favorites", 156, 0xAB, 0x66, true, false, true},
    {"Browser home", 172, 0xAC, 0x32, true, false, true},
    {"Sleep", 142, 0x5F, 0x5F, true, false, true},
    // ...and those a USB keyboard's consumer usages give where they differ:
    // 0x183 AL Consumer Control Configuration, 0x194 AL Local Machine
    // Browser, 0xB0 Play, 0xB1 Pause.
    {"Media select (USB)", 171, 0xB5, 0x6D, true, false, false},
    {"My computer (USB)", 144, 0xB6, 0x6B, true, false, false},
    {"Play (USB)", 200, 0xB3, 0x22, true, false, false},
    {"Pause (USB)", 201, 0xB3, 0x22, true, false, false},
};

// What the decision core is asked of the macro queue when nothing is queued.
class NothingQueued final : public IKeyStepQueueTail {
public:
    bool EndsWith(const MacroStep&) const override { return false; }
    bool HasRunOf(std::int32_t) const override { return false; }
};

}  // namespace keydeck::reference
