#pragma once
// The plug-in object the registrar owns. All bridge state is process-wide and lives in the
// library; the object only remembers which engine's platform thread it was registered with, so
// its teardown detaches the channel of that engine and no other.
#include "polarune/engine/plugin_registrar.h"
#include "polarune/engine/task_runner.h"

namespace thermlink {

class Thermlink : public polarune::engine::Plugin {
 public:
  explicit Thermlink(polarune::engine::TaskRunner* platformRunner);
  // Teardown: stops the native-to-UI calls to this engine, waits for running scan and connect
  // workers, closes the open device and releases the temperature source.
  ~Thermlink() override;

 private:
  polarune::engine::TaskRunner* platformRunner_;
};

}  // namespace thermlink
