/*
 * Exports a device's services and characteristics for as long as the object lives: the constructor
 * builds and announces them, the destructor announces their removal. Client writes go out through
 * the hooks, whose result decides the reply; frames come in through notify() and reach clients as
 * changes of Value. The set of notify sessions, keyed by the caller's bus name, decides whether
 * frames are passed on.
 */
#include "fake_gatt.h"

#include <map>

#include "bluez_errors.h"

namespace polarune::fakebluez {

namespace {

constexpr const char* kGattService = "org.bluez.GattService1";
constexpr const char* kGattCharacteristic = "org.bluez.GattCharacteristic1";

// Puts four hex digits into the Bluetooth base UUID: "180a" becomes
// "0000180a-0000-1000-8000-00805f9b34fb".
std::string base(const char* short16) {
  return std::string("0000") + short16 + "-0000-1000-8000-00805f9b34fb";
}

using Options = std::map<std::string, sdbus::Variant>;

}  // namespace

FakeGatt::FakeGatt(sdbus::IConnection& bus, const std::string& devicePath, GattHooks hooks)
    : bus_(bus), hooks_(std::move(hooks)) {
  const std::string info = devicePath + "/service0001";
  objects_.push_back(service(info, base("180a"), devicePath));
  objects_.push_back(characteristic(info + "/char0002", base("2a29"), info, {"read"}, [] {
    const std::string maker = "polarune fake";
    return Bytes(maker.begin(), maker.end());
  }));

  const std::string cooler = devicePath + "/service0010";
  objects_.push_back(service(cooler, base("ae00"), devicePath));
  // The getter reads value_ at each call, so a read returns the last frame that was passed on.
  auto notify = characteristic(cooler + "/char0011", base("ae02"), cooler, {"read", "notify"},
                               [this] { return value_; });
  notify->registerMethod("StartNotify").onInterface(kGattCharacteristic).implementedAs([this] {
    hooks_.log("StartNotify");
    // A second start by the same client is refused, while another client gets a session of its
    // own.
    if (!sessions_.insert(sender()).second)
      throw sdbus::Error(errors::kInProgress, "Notify already started");
    // Notifying changes only between no session and one. With two clients, the first start and the
    // last stop send the signal, and the calls between them do not.
    if (sessions_.size() == 1)
      notifyCharacteristic_->emitPropertiesChangedSignal(kGattCharacteristic, {"Notifying"});
  });
  notify->registerMethod("StopNotify").onInterface(kGattCharacteristic).implementedAs([this] {
    hooks_.log("StopNotify");
    if (sessions_.erase(sender()) == 0)
      throw sdbus::Error(errors::kFailed, "No notify session started");
    if (sessions_.empty())
      notifyCharacteristic_->emitPropertiesChangedSignal(kGattCharacteristic, {"Notifying"});
  });
  notify->registerProperty("Notifying").onInterface(kGattCharacteristic).withGetter([this] {
    return !sessions_.empty();
  });
  // The plain pointer stays valid after the move, since objects_ takes over ownership and the
  // object itself stays where it is.
  notifyCharacteristic_ = notify.get();
  objects_.push_back(std::move(notify));

  auto write = characteristic(cooler + "/char0013", base("ae10"), cooler,
                              {"write", "write-without-response"}, [] { return Bytes{}; });
  write->registerMethod("WriteValue")
      .onInterface(kGattCharacteristic)
      .implementedAs([this](const Bytes& value, const Options& options) {
        // BlueZ's write types: "request" (answered by the device) or "command".
        std::string call = "WriteValue";
        // The type is optional: "request" is logged as "WriteValue request", a call without it as
        // "WriteValue".
        if (auto type = options.find("type");
            type != options.end() && type->second.containsValueOfType<std::string>())
          call += " " + type->second.get<std::string>();
        hooks_.log(call);
        // The hook runs before the reply, so a refused write can be answered with an error.
        if (!hooks_.write(value))
          throw sdbus::Error(errors::kFailed, "Operation failed with ATT error: 0x0e");
      });
  objects_.push_back(std::move(write));

  objects_.push_back(
      service(devicePath + "/service0020", "6e400001-b5a3-f393-e0a9-e50e24dcca9e", devicePath));

  // Registration is finished only here because the notify and write characteristics get further
  // methods after characteristic() returns. Each service stands before its characteristics in
  // objects_, so parents are announced first.
  for (auto& object : objects_) {
    object->finishRegistration();
    object->emitInterfacesAddedSignal();
  }
}

FakeGatt::~FakeGatt() {
  // An exception leaving a destructor would end the program, so bus errors stop here.
  try {
    // Reverse order removes the characteristics before the service that holds them.
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it)
      (*it)->emitInterfacesRemovedSignal();
  } catch (const sdbus::Error&) {
    // The bus is gone; nobody is left to tell.
  }
}

// Works only inside a method handler of the notify characteristic, while that object has a message
// in progress.
std::string FakeGatt::sender() const {
  return notifyCharacteristic_->getCurrentlyProcessedMessage()->getSender();
}

void FakeGatt::notify(const Bytes& frame) {
  // Without a session the frame is dropped and value_ keeps the earlier one.
  if (sessions_.empty()) return;
  // BlueZ hands each notification to its clients as a change of Value.
  value_ = frame;
  // The signal gets its content from the Value getter, so value_ has to be set first.
  notifyCharacteristic_->emitPropertiesChangedSignal(kGattCharacteristic, {"Value"});
}

std::unique_ptr<sdbus::IObject> FakeGatt::service(const std::string& path, const std::string& uuid,
                                                  const std::string& devicePath) {
  auto object = sdbus::createObject(bus_, path);
  object->registerProperty("UUID").onInterface(kGattService).withGetter([uuid] { return uuid; });
  object->registerProperty("Device").onInterface(kGattService).withGetter([devicePath] {
    return sdbus::ObjectPath(devicePath);
  });
  object->registerProperty("Primary").onInterface(kGattService).withGetter([] { return true; });
  return object;
}

// The Value property and ReadValue share one function, so they agree. The object is returned
// unfinished so that the caller can add to it.
std::unique_ptr<sdbus::IObject> FakeGatt::characteristic(const std::string& path,
                                                         const std::string& uuid,
                                                         const std::string& servicePath,
                                                         std::vector<std::string> flags,
                                                         std::function<Bytes()> value) {
  auto object = sdbus::createObject(bus_, path);
  object->registerProperty("UUID").onInterface(kGattCharacteristic).withGetter([uuid] {
    return uuid;
  });
  object->registerProperty("Service").onInterface(kGattCharacteristic).withGetter([servicePath] {
    return sdbus::ObjectPath(servicePath);
  });
  object->registerProperty("Flags").onInterface(kGattCharacteristic).withGetter([flags] {
    return flags;
  });
  object->registerProperty("Value").onInterface(kGattCharacteristic).withGetter(value);
  object->registerMethod("ReadValue")
      .onInterface(kGattCharacteristic)
      .implementedAs([value](const Options&) { return value(); });
  return object;
}

}  // namespace polarune::fakebluez
