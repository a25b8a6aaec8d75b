#pragma once

namespace marlwick {

// The one call that goes from the engine up to the face: the scans, the wait for an
// archiver and the word wrapper make it at set points, so that the window repaints and its
// Cancel button can be pressed while a run works on the one thread.
class EventPump {
 public:
  virtual ~EventPump() = default;
  // Lets the face handle its pending input and repaint, once, without waiting.
  virtual void DoEvents() = 0;
};

}  // namespace marlwick
