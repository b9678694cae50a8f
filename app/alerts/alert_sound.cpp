#include "alerts/alert_sound.h"

#include <canberra.h>
#include <dlfcn.h>

#include "common/log_util.h"

namespace polarune::app {

// libcanberra and the codecs and sound-theme code it brings in are loaded at the first sound,
// not at start: alerts are off by default and rarely sound, and a run that never sounds should
// not carry them. Loaded by its soname, where the dynamic linker would have found it.
struct AlertSound::Canberra {
  static constexpr const char* kSoname = "libcanberra.so.0";

  void* handle = nullptr;
  decltype(&::ca_context_create) create = nullptr;
  decltype(&::ca_context_change_props) changeProps = nullptr;
  decltype(&::ca_context_set_driver) setDriver = nullptr;
  decltype(&::ca_context_open) open = nullptr;
  decltype(&::ca_context_play) play = nullptr;
  decltype(&::ca_context_destroy) destroy = nullptr;
  decltype(&::ca_strerror) strerror = nullptr;

  // Null with `error` set when the library or one of its functions is missing.
  static std::unique_ptr<Canberra> load(std::string* error) {
    auto c = std::make_unique<Canberra>();
    c->handle = ::dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
    if (!c->handle) {
      const char* why = ::dlerror();
      *error = std::string("cannot load ") + kSoname + ": " + (why ? why : "unknown error");
      return nullptr;
    }
    const bool all = c->bind(c->create, "ca_context_create") &&
                     c->bind(c->changeProps, "ca_context_change_props") &&
                     c->bind(c->setDriver, "ca_context_set_driver") &&
                     c->bind(c->open, "ca_context_open") && c->bind(c->play, "ca_context_play") &&
                     c->bind(c->destroy, "ca_context_destroy") &&
                     c->bind(c->strerror, "ca_strerror");
    if (!all) {
      *error = std::string(kSoname) + " lacks the functions the alert sound needs";
      return nullptr;
    }
    return c;
  }

  ~Canberra() {
    if (handle) ::dlclose(handle);
  }

 private:
  template <class F>
  bool bind(F& slot, const char* name) {
    slot = reinterpret_cast<F>(::dlsym(handle, name));
    return slot != nullptr;
  }
};

AlertSound::AlertSound(Player player) : player_(std::move(player)) {}

AlertSound::~AlertSound() {
  if (context_) canberra_->destroy(context_);
}

bool AlertSound::play(const std::string& eventId) {
  std::string error;
  const bool played = player_ ? player_(eventId, &error) : playWithCanberra(eventId, &error);
  if (played) {
    reportedFailure_ = false;
  } else if (!reportedFailure_) {
    reportedFailure_ = true;
    LogUtil::info("alerts: no alert sound (" + error + "); the alert goes on without it");
  }
  return played;
}

bool AlertSound::playWithCanberra(const std::string& eventId, std::string* error) {
  if (!canberra_) {
    canberra_ = Canberra::load(error);
    if (!canberra_) return false;
  }
  const Canberra& ca = *canberra_;
  if (!context_) {
    int rc = ca.create(&context_);
    if (rc == CA_SUCCESS) {
      ca.changeProps(context_, CA_PROP_APPLICATION_NAME, "polarune", CA_PROP_APPLICATION_ID,
                     "io.github.polarune.Polarune", CA_PROP_APPLICATION_ICON_NAME,
                     "io.github.polarune.Polarune", nullptr);
      // The desktop's sound server (PulseAudio, or PipeWire speaking its protocol). Without
      // one, libcanberra's ALSA fallback would print a screenful of ALSA's own errors on a
      // machine without sound hardware; this way a missing server is one error, one line.
      ca.setDriver(context_, "pulse");
      rc = ca.open(context_);
    }
    if (rc != CA_SUCCESS) {
      *error = ca.strerror(rc);
      if (context_) ca.destroy(context_);
      context_ = nullptr;
      return false;
    }
  }
  const int rc = ca.play(context_, 0, CA_PROP_EVENT_ID, eventId.c_str(), CA_PROP_EVENT_DESCRIPTION,
                         "polarune alert", nullptr);
  if (rc != CA_SUCCESS) {
    *error = ca.strerror(rc);
    return false;
  }
  return true;
}

}  // namespace polarune::app
