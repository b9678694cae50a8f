#include "alerts/alert_sound.h"

#include <canberra.h>

#include "common/log_util.h"

namespace polarune::app {

AlertSound::AlertSound(Player player) : player_(std::move(player)) {}

AlertSound::~AlertSound() {
  if (context_) ca_context_destroy(context_);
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
  if (!context_) {
    int rc = ca_context_create(&context_);
    if (rc == CA_SUCCESS) {
      ca_context_change_props(context_, CA_PROP_APPLICATION_NAME, "polarune",
                              CA_PROP_APPLICATION_ID, "io.github.polarune.Polarune",
                              CA_PROP_APPLICATION_ICON_NAME, "io.github.polarune.Polarune",
                              nullptr);
      // The desktop's sound server (PulseAudio, or PipeWire speaking its protocol). Without
      // one, libcanberra's ALSA fallback would print a screenful of ALSA's own errors on a
      // machine without sound hardware; this way a missing server is one error, one line.
      ca_context_set_driver(context_, "pulse");
      rc = ca_context_open(context_);
    }
    if (rc != CA_SUCCESS) {
      *error = ca_strerror(rc);
      if (context_) ca_context_destroy(context_);
      context_ = nullptr;
      return false;
    }
  }
  const int rc = ca_context_play(context_, 0, CA_PROP_EVENT_ID, eventId.c_str(),
                                 CA_PROP_EVENT_DESCRIPTION, "polarune alert", nullptr);
  if (rc != CA_SUCCESS) {
    *error = ca_strerror(rc);
    return false;
  }
  return true;
}

}  // namespace polarune::app
