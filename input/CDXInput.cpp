/*
 * Turns the input devices it enumerates into one table of numbered virtual keys and feeds their
 * state into that table on each poll. Initialize lists the devices and their objects, then
 * CreateVirtualKeys numbers the keys once the total is known; Poll reads each device's buffer and
 * passes the result to SetVKeyState. Controls exist twice, in the overall deviceControls list and
 * in their device's own list, and polling uses the device's copy, so both must carry the same
 * firstVKey. Force feedback and rumble work on the same device records. Release empties the tables
 * and resets the count, so a later Initialize numbers from the start again.
 */
#include "input/CDXInput.h"

#include "framework/Debug.h"
#include "framework/Win32Window.h"
#include "input/KeyNames.h"
#include "platform/WinDefs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Strata {

using namespace platform;

// The count starts at 1 because virtual key 0 is reserved for "No Key"; a 0 can then stand for
// "nothing bound".
CDXInput::CDXInput() {
    initialized = 0;
    active = 1;
    inputWindow = mouseWindow = nullptr;
    vkeyCount = 1;
}

// Only the pointer is kept, and Release calls Close through it, so the given devices must outlive
// this object.
CDXInput::CDXInput(InputDevices& devices) : CDXInput() {
    source = &devices;
}

CDXInput::~CDXInput() {
    Release();
}

// The number of virtual keys a control gets: one per key or button, two per axis, four per hat,
// one per wheel control; none for anything else (toggle buttons and unknown objects).
int CDXInput::VKeysFor(const tDeviceControl& c) {
    // The order of the tests matters where an object carries several type bits: an axis bit wins
    // over a button bit. EnumerateObject tests in the same order and must reserve the same
    // numbers, or the table allocated from vkeyCount would not match what is handed out here.
    if (c.objectType & DIDFT_ABSAXIS) return 2;
    if (c.objectType & DIDFT_RELAXIS) return 2;
    if (c.objectType & DIDFT_PSHBUTTON) return 1;
    if (c.objectType & DIDFT_POV) return 4;
    if (c.objectType == 0 && c.deviceIndex == -1) return 1; // the wheel controls
    return 0;
}

// Returns true only when the device source opened and could be enumerated. A single device that
// cannot be created does not make it fail.
bool CDXInput::Initialize(Nuvo::IEnvironment* env) {
    if (!BaseInitialize(env)) return false;
    Log("Input.Full", "DXInput Initialize");
    if (!env || !dynamic_cast<IAppWindow*>(env->GetService("Window")))
        Error("No Window service found in environment");

    bool ok = false;
    // Devices handed to the constructor take precedence over the system's.
    directInput = source ? source : &GetInputDevices();
    if (!directInput->Open()) {
        Log("Input.Full", "DXInput DirectInput8Create failed");
        directInput = nullptr;
    } else {
        devices.reserve(5);
        enumDevice = 0;
        controllerCount = 0;
        Log("Input.Full", "DXInput Enumerating Devices");
        std::vector<InputDeviceInstance> instances;
        if (!directInput->EnumDevices(instances)) {
            Log("Input.Full", "DXInput Enumerating Devices failed");
            directInput->Close();
            directInput = nullptr;
        } else {
            // The order of this list decides the device indices, which pad counts as controller 1
            // or 2, and the virtual key numbers.
            for (size_t i = 0; i < instances.size(); ++i)
                EnumerateDevice(i, instances[i]);
            ok = true;
        }
    }
    if (!ok) {
        // Release returns at once while initialized is 0, so the flag is raised first to make it
        // undo what BaseInitialize and a partial start set up. directInput is already null here,
        // so Release does not close it a second time.
        initialized = 1;
        Release();
        return false;
    }
    Log("Input.Full", "DXInput Enumerating Devices done");
    Log("Input.Full", "DXInput Creating Virtual Keys");
    // Needs the finished device list: the table is sized from the total count and the button
    // counters from the number of devices.
    CreateVirtualKeys();
    Log("Input.Full", "DXInput Creating Virtual Keys done");
    Log("Input.Full", "DXInput Initialize done");
    // Set last, since Poll and Rumble do nothing until then.
    initialized = 1;
    return true;
}

// Adds one device with its controls. A device that cannot be created is left out before it takes a
// device index or a controller place, so the next one moves up.
void CDXInput::EnumerateDevice(size_t index, const InputDeviceInstance& instance) {
    std::unique_ptr<InputDevice> device = directInput->CreateDevice(index);
    if (!device) return;
    Log("Input.Full", "Enum Device %s", instance.name.c_str());
    tDevice record;
    record.name = instance.name;
    record.dinput = std::make_unique<tDirectInputPart>();
    record.dinput->device = std::move(device);
    // The record has to be in the list before its objects are visited, because EnumerateObject
    // reaches it through enumDevice.
    devices.push_back(std::move(record));
    enumDevice = static_cast<int>(devices.size()) - 1;
    enumDeviceType = instance.deviceType;

    const std::vector<InputObject>& objects = devices[enumDevice].dinput->device->Objects();
    for (size_t i = 0; i < objects.size(); ++i) {
        // Objects that deliver no data are skipped, yet i still counts them: GetRange expects the
        // position in the device's full object list.
        if (objects[i].type & DIDFT_NODATA) continue;
        EnumerateObject(objects[i], i);
    }
    const uint32_t type = enumDeviceType & 0xFF;
    // Counted after the objects, so the first controller's objects see 0 and the second's see 1.
    // The low byte of the device type holds the kind; the bits above it are masked off.
    if (type != DI8DEVTYPE_MOUSE && type != DI8DEVTYPE_KEYBOARD) ++controllerCount;
    // The format is built from the controls just added, and it comes before the force effect
    // because DirectInput wants a data format set before a device is acquired.
    SetDataFormat(devices[enumDevice]);
    if (instance.forceFeedback) CreateFFEffect(devices[enumDevice]);
}

// Builds one control from a device object, reserves its virtual key numbers by raising vkeyCount,
// and stores it with its device. The numbers are provisional; CreateVirtualKeys assigns the final
// ones.
void CDXInput::EnumerateObject(const InputObject& object, size_t objectIndex) {
    Log("Input.Full", "Enum Object %s", object.name.c_str());
    tDevice& device = devices[enumDevice];
    tDeviceControl control;
    control.name = object.name;
    control.kind = CONTROL_PLAIN;
    control.dataOffset = static_cast<int32_t>(object.dataOffset);
    control.deviceIndex = enumDevice;
    // Only the type bits are kept. In DirectInput the bits above them number the object within its
    // device.
    control.objectType = static_cast<int32_t>(object.type & 0xFF);
    control.firstVKey = vkeyCount;

    int cls = 0;
    switch (enumDeviceType & 0xFF) {
    case DI8DEVTYPE_KEYBOARD: {
        cls = CLASS_KEYBOARD;
        control.kind = CONTROL_KEY;
        const uint32_t vk = directInput->ScanCodeToVirtualKey(object.dataOffset);
        // The arrow keys get no windowsKey, so CreateVirtualKeys adds no extra layout mapping for
        // them; they are still reached by their data offset.
        if (vk != 0 && !(vk >= VK_LEFT && vk <= VK_DOWN)) control.windowsKey = static_cast<int32_t>(vk);
        // Keyboard keys are named from the key-name table where it has a name for them.
        const char* name = KeyName(control.dataOffset);
        // "na" in the name table counts as no name, so the device's own name stays.
        if (*name && std::strcmp(name, "na") != 0) control.name = name;
        break;
    }
    case DI8DEVTYPE_MOUSE:
        cls = CLASS_MOUSE;
        break;
    default:
        // From the third controller on, the class is 0: its controls still get virtual keys, but
        // no key code, so they cannot be found by code.
        if (controllerCount == 0)
            cls = CLASS_CONTROLLER1;
        else if (controllerCount == 1)
            cls = CLASS_CONTROLLER2;
        else {
            Log("Input.General", "Unknown Device Type found");
            cls = 0;
        }
        break;
    }

    auto axisBits = [&] {
        if (object.axis == AxisKind::X) cls += CLASS_X_AXIS;
        if (object.axis == AxisKind::Y) cls += CLASS_Y_AXIS;
    };
    if (object.type & DIDFT_ABSAXIS) {
        if (object.forceFeedbackActuator) {
            // The data offsets are gathered here because CreateFFEffect names its axes by offset.
            ++device.dinput->ffAxisCount;
            device.dinput->ffAxes.push_back(object.dataOffset);
        }
        axisBits();
        int32_t lo = 0, hi = 0;
        const int32_t hr = device.dinput->device->GetRange(objectIndex, lo, hi);
        if (hr != DI_OK) {
            Log("Input.General", "GetProperty failed %x", static_cast<unsigned>(hr));
        } else {
            control.rangeMin = lo;
            control.rangeMax = hi;
            control.kind = CONTROL_ABSAXIS;
            Log("Input.Full", "Absolute Axis found, Range %d bis %d", lo, hi);
        }
        // Two keys are reserved even if the range could not be read, since VKeysFor goes by
        // objectType and not by kind.
        vkeyCount += 2;
        control.analogIndex = AddDeviceAnalogControl(enumDevice, control);
    } else if (object.type & DIDFT_RELAXIS) {
        axisBits();
        int32_t lo = 0, hi = 0;
        const int32_t hr = device.dinput->device->GetRange(objectIndex, lo, hi);
        if (hr != DI_OK) {
            Log("Input.General", "GetProperty failed %x", static_cast<unsigned>(hr));
        } else {
            control.rangeMin = lo;
            control.rangeMax = hi;
            control.kind = CONTROL_RELAXIS;
            Log("Input.Full", "Relative Axis found, Range %d bis %d", lo, hi);
        }
        vkeyCount += 2;
    } else if (object.type & DIDFT_PSHBUTTON) {
        control.kind = CONTROL_KEY;
        Log("Input.Full", "Pushbutton found");
        vkeyCount += 1;
    } else if (object.type & DIDFT_POV) {
        control.kind = CONTROL_HAT;
        Log("Input.Full", "POV found");
        vkeyCount += 4;
        control.analogIndex = AddDeviceAnalogControl(enumDevice, control);
    } else {
        // The control is still stored and still takes its four bytes in the state buffer, but it
        // reserves no virtual key.
        Log("Input.General", "Unsupported control type found (%x)", object.type);
    }
    control.classFlags = cls;
    const int index = AddDeviceControl(enumDevice, control);
    Log("Input.Full", "Device Control Index (%d)", index);
}

// Sizes the state buffer at four bytes per control, so 11 controls give 44 bytes, and passes the
// device each control's offset and type. PollDevice reads back at those same offsets.
void CDXInput::SetDataFormat(tDevice& device) {
    device.stateBuffer.assign(4 * device.controls.size(), 0);
    std::vector<DataFormatEntry> entries;
    for (const tDeviceControl& c : device.controls)
        entries.push_back({static_cast<uint32_t>(c.dataOffset), static_cast<uint32_t>(c.objectType)});
    const uint32_t size = static_cast<uint32_t>(4 * device.controls.size());
    const int32_t hr = device.dinput->device->SetDataFormat(entries, size);
    if (hr != DI_OK)
        Log("Input.General", "SetDataFormat failed %x", static_cast<unsigned>(hr));
    else
        Log("Input.Full", "SetDataFormat succeeded (%d Bytes allocated)", static_cast<int>(size));
}

// Prepares a constant force on at most two axes. Each early return leaves the effect empty, and
// that is what DeviceHasEffect, DeviceEffectAxes and SetDeviceForce test for; the device itself
// goes on working as plain input.
void CDXInput::CreateFFEffect(tDevice& device) {
    tDirectInputPart& di = *device.dinput;
    if (di.device->SetAutoCenter(false) != DI_OK) {
        Log("Input.General", "CreateFFEffect, setproperty failed");
        return;
    }
    // ffDirection is used with two components only, so further actuators are ignored.
    di.ffAxisCount = std::min(di.ffAxisCount, 2);
    if (di.ffAxisCount == 0) {
        Log("Input.General", "CreateFFEffect, no axis detected");
        return;
    }
    di.ffDirection[0] = di.ffDirection[1] = 0;
    // DirectInput accepts a new cooperative level only while the device is not acquired, so this
    // precedes Acquire.
    if (di.device->SetCooperativeLevel(inputWindow, true, true) != DI_OK) {
        Log("Input.General", "CreateEffect cannot set coop level");
        return;
    }
    di.device->Acquire();
    std::vector<uint32_t> axes(di.ffAxes.begin(), di.ffAxes.begin() + std::min<size_t>(di.ffAxes.size(), 2));
    // Created with magnitude 0: no force is asked for until SetDeviceForce sets one.
    if (di.device->CreateConstantForce(axes, di.ffDirection, 0, di.effect) != DI_OK) {
        di.effect.reset();
        Log("Input.General", "CreateFFEffect, CreateEffect failed");
    }
}

// Allocates the key table and gives each control its consecutive keys. With three keyboard keys
// and a mouse of two relative axes, the count is 1 + 3 + 4 + 2 for the wheel = 10: the keys take 1
// to 3, the axes 4 to 7, the wheel 8 and 9, and 0 stays "No Key".
void CDXInput::CreateVirtualKeys() {
    // Room for the two wheel controls, which belong to no device and are therefore not counted
    // during enumeration.
    vkeyCount += 2;
    for (int wheel = 0; wheel < 2; ++wheel) {
        tDeviceControl c;
        c.name = wheel == 0 ? "Mousewheel up" : "Mousewheel down";
        c.kind = CONTROL_PLAIN;
        // The offset is no buffer position here: 0 marks up and 1 marks down when the key code is
        // chosen below.
        c.dataOffset = wheel;
        c.objectType = 0;
        c.deviceIndex = -1;
        c.classFlags = CLASS_MOUSE;
        c.listIndex = static_cast<int32_t>(deviceControls.size());
        deviceControls.push_back(c);
    }

    Log("Input.Full", "Allocating %d Virtual Keys", vkeyCount);
    vkeys.assign(static_cast<size_t>(vkeyCount), tVKey());
    vkeys[0].name = "No Key";
    vkeys[0].deviceControl = 0;

    // Buttons counted per device: the mouse's first three and a controller's first sixteen get codes.
    std::vector<int> buttonsSeen(devices.size(), 0);
    KeyTablesChanged();
    int next = 1;
    for (size_t c = 0; c < deviceControls.size(); ++c) {
        tDeviceControl& control = deviceControls[c];
        Log("Input.Full", "Virtual Key %d", next);
        Log("Input.Full", "Create Virtual Key Type %d, Device Type %d", control.kind, control.classFlags);
        Log("Input.Full", "Key Name %s", control.name.c_str());
        const int count = VKeysFor(control);
        if (count == 0) {
            // No virtual key stands for this control.
            control.firstVKey = -1;
            // PollDevice works on the device's own copy, so that one is marked too.
            if (control.deviceIndex >= 0 && control.deviceIndex < static_cast<int>(devices.size()) &&
                control.deviceListIndex >= 0 &&
                control.deviceListIndex < static_cast<int>(devices[control.deviceIndex].controls.size()))
                devices[control.deviceIndex].controls[control.deviceListIndex].firstVKey = -1;
            continue;
        }
        // Keeps makeKey inside the table, which is not enlarged after the allocation above.
        if (next + count > vkeyCount) {
            Log("Input.General", "Error, Virtual Key out of bounds");
            continue;
        }
        auto makeKey = [&](int offset, const std::string& name, int code, int controlIndex) {
            tVKey& k = vkeys[next + offset];
            k.name = name;
            k.deviceControl = static_cast<int32_t>(c);
            k.keyCode = code;
            k.controlIndex = controlIndex;
            k.releaseFlag = 1;
            // Code 0 means the key has none and stays out of the map. If two devices supply the
            // same code, such as the left button of two mice, the later one replaces the earlier.
            if (code > 0) keyToVKey[code] = next + offset;
        };
        const int cls = control.classFlags & 0xFFFF;
        const bool xAxis = (control.classFlags & CLASS_X_AXIS) != 0;
        const bool yAxis = (control.classFlags & CLASS_Y_AXIS) != 0;

        if (control.objectType & (DIDFT_ABSAXIS | DIDFT_RELAXIS)) {
            int low = 0;
            if (control.objectType & DIDFT_ABSAXIS) {
                if (cls == CLASS_CONTROLLER1) low = xAxis ? KEY_JOY1_LEFT : yAxis ? KEY_JOY1_UP : 0;
                if (cls == CLASS_CONTROLLER2) low = xAxis ? KEY_JOY2_LEFT : yAxis ? KEY_JOY2_UP : 0;
            } else if (cls == CLASS_MOUSE) {
                low = xAxis ? KEY_MOUSE_LEFT : yAxis ? KEY_MOUSE_UP : 0;
            }
            // The first key of the pair is the one PollDevice presses below the centre, so it gets
            // the left or up code, and the second gets the code right after it. Axes that are
            // neither X nor Y get keys without codes.
            makeKey(0, control.name + " down", low, control.deviceListIndex);
            makeKey(1, control.name + " up", low ? low + 1 : 0, control.deviceListIndex);
        } else if (control.objectType & DIDFT_PSHBUTTON) {
            int code = 0;
            int controlIndex = -1;
            if (cls == CLASS_KEYBOARD && control.dataOffset != 0) {
                if (control.windowsKey > 0 && control.windowsKey < 240) {
                    const int extra = vkToKeyCode[control.windowsKey];
                    // A layout key without a key code of its own adds nothing ("no key" stays unmapped).
                    if (extra != 0) extraKeyToVKey.insert({extra, next});
                }
                controlIndex = control.deviceListIndex;
                // Passes code 0 so that makeKey leaves the map alone. The offset is then stored as
                // the key code in any case, but mapped only if it lies within the keyboard range.
                makeKey(0, control.name, 0, controlIndex);
                vkeys[next].keyCode = control.dataOffset;
                if (control.dataOffset <= KEY_LAST_KEYBOARD) keyToVKey[control.dataOffset] = next;
            } else {
                const int device = control.deviceIndex;
                // Buttons beyond the coded range keep their virtual key with code 0, for example a
                // mouse's fourth button.
                const int button = (device >= 0 && device < static_cast<int>(buttonsSeen.size()))
                                       ? buttonsSeen[device]++
                                       : 0;
                if (cls == CLASS_MOUSE && button < 3) code = KEY_MOUSE_BUTTON_LEFT + button;
                if (cls == CLASS_CONTROLLER1 && button < 16) code = KEY_JOY1_BUTTON0 + button;
                if (cls == CLASS_CONTROLLER2 && button < 16) code = KEY_JOY2_BUTTON0 + button;
                if (code) controlIndex = control.deviceListIndex;
                makeKey(0, control.name, code, controlIndex);
            }
        } else if (control.objectType & DIDFT_POV) {
            // The order left, right, up, down must match the four SetVKeyState calls for hats in
            // PollDevice.
            makeKey(0, control.name + " left", 0, -1);
            makeKey(1, control.name + " right", 0, -1);
            makeKey(2, control.name + " up", 0, -1);
            makeKey(3, control.name + " down", 0, -1);
        } else {
            makeKey(0, control.name, control.dataOffset == 0 ? KEY_WHEEL_UP : KEY_WHEEL_DOWN, -1);
        }
        control.firstVKey = next;
        if (control.deviceIndex >= 0 && control.deviceIndex < static_cast<int>(devices.size())) {
            // Without this the device's copy would keep its provisional number, and polling would
            // press whatever key has that number.
            auto& copies = devices[control.deviceIndex].controls;
            if (control.deviceListIndex >= 0 && control.deviceListIndex < static_cast<int>(copies.size()))
                copies[control.deviceListIndex].firstVKey = next;
        }
        next += count;
    }
}

void CDXInput::Poll() {
    if (!initialized) return;
    BeginPoll();
    UpdateCursor();
    // Whether every device's controls were settled before this poll: otherwise each gets a full pass.
    const bool settled = statesSettled;
    statesSettled = true;
    inDevicePoll = true;
    for (tDevice& device : devices) {
        if (!settled) device.lastState.clear();
        if (device.dinput && device.dinput->device) PollDevice(device);
    }
    inDevicePoll = false;
}

// Reads one device and sets its virtual keys. A changed state gets a full pass that also rebuilds
// liveControls; an unchanged one visits only that list. On an error it returns early, and the keys
// stay as the last successful pass left them.
void CDXInput::PollDevice(tDevice& device) {
    tDirectInputPart& di = *device.dinput;
    int32_t hr = di.device->Poll();
    if (hr == DIERR_NOTACQUIRED) {
        if (!active) return;
        hr = di.device->Acquire();
        // After regaining the device its effect is started again. The state itself is first read
        // on the next poll.
        if (hr == DI_OK) {
            if (di.effect) di.effect->Start(1);
        } else {
            Log("Input.General", "Acquire failed %x", static_cast<unsigned>(hr));
        }
        return;
    }
    // DI_NOEFFECT is a success code: the device simply needs no polling.
    if (hr != DI_OK && hr != DI_NOEFFECT) {
        Log("Input.General", "Poll failed %x", static_cast<unsigned>(hr));
        return;
    }
    // A device that can tell that nothing changed since the last full pass keeps that state.
    const uint64_t version = di.device->StateVersion();
    // Version 0 means the device cannot tell. With an equal version the read is skipped, and
    // stateBuffer still holds the bytes of the last pass.
    const bool sameVersion = version != 0 && version == device.lastVersion && !device.lastState.empty();
    if (!sameVersion) {
        hr = di.device->GetDeviceState(device.stateBuffer.data(),
                                       static_cast<uint32_t>(device.stateBuffer.size()));
        if (hr != DI_OK) {
            Log("Input.General", "GetDeviceState failed %x", static_cast<unsigned>(hr));
            return;
        }
    }
    const size_t size = device.stateBuffer.size();
    // The same state as the last full pass read: a button that is up left its key released and
    // armed then, so visiting it again changes nothing; only the live controls are visited.
    const bool unchanged = sameVersion || device.lastState == device.stateBuffer;
    device.lastVersion = version;
    if (!unchanged) device.liveControls.clear();
    const size_t count = unchanged ? device.liveControls.size() : device.controls.size();
    for (size_t n = 0; n < count; ++n) {
        const size_t index = unchanged ? device.liveControls[n] : n;
        tDeviceControl& c = device.controls[index];
        // The 32-bit value at the control's offset; bytes beyond the buffer read as 0.
        uint32_t raw = 0;
        // Assembled low byte first. For a button the upper bytes may belong to its neighbours,
        // which is why only bit 0x80 of the lowest byte is tested further down.
        for (int i = 0; i < 4; ++i) {
            const size_t at = static_cast<size_t>(c.dataOffset) + i;
            if (c.dataOffset >= 0 && at < size)
                raw |= static_cast<uint32_t>(device.stateBuffer[at]) << (8 * i);
        }
        const int32_t value = static_cast<int32_t>(raw);
        if (c.objectType & DIDFT_ABSAXIS) {
            if (c.analogIndex >= 0 && c.analogIndex < static_cast<int>(device.analogs.size())) {
                tDeviceControl& analog = device.analogs[c.analogIndex];
                analog.value = value;
                if (analog.listIndex >= 0 && analog.listIndex < static_cast<int>(analogControls.size()))
                    analogControls[analog.listIndex].value = value;
            }
            // A range of -1000 to 1000 gives centre 0, and 0 to 65535 gives 32767. Between the two
            // thresholds, and exactly on them, both keys are up.
            const int32_t centre = c.rangeMin + (c.rangeMax - c.rangeMin) / 2;
            SetVKeyState(c.firstVKey, value < centre - axisThreshold);
            SetVKeyState(c.firstVKey + 1, value > centre + axisThreshold);
        } else if (c.objectType & DIDFT_RELAXIS) {
            // For relative axes rangeMin holds the previous reading, so d is the movement since
            // then. A change from 100 to 130 gives 30; the same 130 on the next poll gives 0 and
            // releases both keys. The subtraction is done in 64 bits so that distant values cannot
            // overflow.
            const int64_t d = static_cast<int64_t>(value) - c.rangeMin;
            if (d >= -relativeThreshold && d <= relativeThreshold) {
                SetVKeyState(c.firstVKey, false);
                SetVKeyState(c.firstVKey + 1, false);
            } else {
                SetVKeyState(c.firstVKey, d < 0);
                SetVKeyState(c.firstVKey + 1, d >= 0);
            }
            c.rangeMin = value;
        } else if (c.objectType & DIDFT_PSHBUTTON) {
            SetVKeyState(c.firstVKey, (raw & 0x80) != 0);
            // A button that is up has just been released by the line above and stays off the live
            // list. One that is down stays on it, so it is set again on each poll while held.
            if (!unchanged && (raw & 0x80) == 0) continue;
        } else if (c.objectType & DIDFT_POV) {
            int32_t stored;
            bool left = false, right = false, up = false, down = false;
            // A low word of 0xFFFF is DirectInput's sign for a centred hat; it is stored as -1 and
            // releases the four directions.
            if ((raw & 0xFFFF) == 0xFFFF) {
                stored = -1;
            } else {
                // Hats report hundredths of a degree, clockwise from up. The ranges overlap at the
                // diagonals so that two keys go down: 4500 becomes 45 and gives right and up,
                // 22500 becomes 225 and gives down and left, while 9000 gives right alone.
                const uint32_t a = raw / 100;
                stored = static_cast<int32_t>(a);
                left = a > 224 && a <= 315;
                right = a >= 45 && a <= 135;
                up = a < 46 || a > 314;
                down = a >= 135 && a <= 225;
            }
            if (c.analogIndex >= 0 && c.analogIndex < static_cast<int>(device.analogs.size())) {
                tDeviceControl& analog = device.analogs[c.analogIndex];
                analog.value = stored;
                if (analog.listIndex >= 0 && analog.listIndex < static_cast<int>(analogControls.size()))
                    analogControls[analog.listIndex].value = stored;
            }
            SetVKeyState(c.firstVKey, left);
            SetVKeyState(c.firstVKey + 1, right);
            SetVKeyState(c.firstVKey + 2, up);
            SetVKeyState(c.firstVKey + 3, down);
        }
        // Only a full pass fills the list; the short pass is walking through it. Axes and hats are
        // added even at rest, which lets a relative axis release its keys when the movement ends.
        if (!unchanged) device.liveControls.push_back(index);
    }
    if (!unchanged) device.lastState = device.stateBuffer;
}

LResult CDXInput::WindowProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    // The base class handles the message first, because ActivationChanged acts on the value of
    // active at that point.
    const LResult result = XBasicInput::WindowProc(window, message, wParam, lParam);
    if (message == WM_ACTIVATE) ActivationChanged();
    return result;
}

// Hands the devices back when the window loses activation and takes them again when it returns. If
// Acquire fails here, PollDevice tries again on later polls while active is set.
void CDXInput::ActivationChanged() {
    for (tDevice& device : devices) {
        if (!device.dinput || !device.dinput->device) continue;
        tDirectInputPart& di = *device.dinput;
        if (active) {
            di.device->Acquire();
            if (di.effect) di.effect->Start(1);
        } else {
            // Stopped while the device is still acquired, then given up.
            if (di.effect) di.effect->Stop();
            di.device->Unacquire();
        }
    }
}

bool CDXInput::DeviceHasEffect(int device) {
    if (device < 0 || device >= static_cast<int>(devices.size())) {
        Log("Input.General", "Device index out of bounds");
        return false;
    }
    return devices[device].dinput && devices[device].dinput->effect;
}

// Gives 1 or 2 for a device with an effect, the limit that SetDeviceForce checks its axis against,
// and 0 otherwise.
int CDXInput::DeviceEffectAxes(int device) {
    if (device < 0 || device >= static_cast<int>(devices.size())) {
        Log("Input.General", "Device index out of bounds");
        return 0;
    }
    const tDevice& d = devices[device];
    if (!d.dinput || !d.dinput->effect) {
        Log("Input.General", "Accessing device with no effect available");
        return 0;
    }
    return d.dinput->ffAxisCount;
}

// Changes one axis and keeps the other's last value, so a two-axis force is built up by two calls.
// Each call sends the combined force and restarts the effect.
bool CDXInput::SetDeviceForce(int device, int axis, int force) {
    if (device < 0 || device >= static_cast<int>(devices.size())) {
        Log("Input.General", "Device index out of bounds");
        return false;
    }
    tDevice& d = devices[device];
    if (!d.dinput || !d.dinput->effect) {
        Log("Input.General", "SetDeviceForce: Accessing Device with no effect available");
        return false;
    }
    tDirectInputPart& di = *d.dinput;
    if (axis < 0 || axis >= di.ffAxisCount) {
        Log("Input.General", "SetDeviceForce: Axis index out of bounds");
        return false;
    }
    // Percent to DirectInput's scale, where 10000 is full force: 50 becomes 5000, and -250 is
    // first limited to -100 and becomes -10000.
    di.ffDirection[axis] = std::clamp(force, -100, 100) * 100;
    int32_t magnitude;
    // With one axis the sign of the magnitude carries the direction. With two it is the length of
    // the vector: 60 and 80 percent give 6000 and 8000, hence 10000.
    if (di.ffAxisCount == 1)
        magnitude = di.ffDirection[0];
    else
        magnitude = static_cast<int32_t>(std::sqrt(double(di.ffDirection[0]) * di.ffDirection[0] +
                                                   double(di.ffDirection[1]) * di.ffDirection[1]));
    if (di.effect->SetParameters(di.ffDirection, di.ffAxisCount, magnitude, true) != DI_OK) return false;
    di.effect->Start(1);
    return true;
}

bool CDXInput::Rumble(int strength, int milliseconds) {
    if (!initialized || !active) return false;
    // Scales percent to the full 16-bit range, rounding down: 50 gives 32767 and 100 gives 65535.
    // The product stays far below the limit of an int.
    const auto level = static_cast<uint16_t>(std::clamp(strength, 0, 100) * 65535 / 100);
    const auto length = static_cast<uint32_t>(std::max(milliseconds, 0));
    bool any = false;
    // Each device is asked, even after one has accepted; the result is true if at least one did.
    for (tDevice& device : devices)
        if (device.dinput && device.dinput->device && device.dinput->device->Rumble(level, level, length) == DI_OK)
            any = true;
    return any;
}

// May be called repeatedly: once released, or if never initialized, it returns true without doing
// anything. The destructor relies on that.
bool CDXInput::Release() {
    if (!initialized) return true;
    Log("Input.Full", "DXInput Release");
    vkeys.clear();
    for (tDevice& device : devices) {
        device.stateBuffer.clear();
        if (device.dinput && device.dinput->device) {
            // The effect belongs to the device, so it is stopped and dropped before the device is
            // unacquired and destroyed.
            if (device.dinput->effect) device.dinput->effect->Stop();
            device.dinput->effect.reset();
            device.dinput->device->Unacquire();
            device.dinput->device.reset();
        }
        device.dinput.reset();
    }
    devices.clear();
    deviceControls.clear();
    analogControls.clear();
    keyToVKey.clear();
    extraKeyToVKey.clear();
    KeyTablesChanged();
    if (directInput) {
        // Closed only after the devices created from it are gone. source keeps its value, so a
        // later Initialize opens the same devices again.
        directInput->Close();
        directInput = nullptr;
    }
    // Back to the constructor's value; otherwise the next Initialize would count on from the old
    // total.
    vkeyCount = 1;
    BaseRelease();
    Log("Input.Full", "DXInput Release done");
    initialized = 0;
    return true;
}

} // namespace Strata
