#pragma once
// A helper program run in the background: started with its arguments in a folder of its own, its
// standard output read without ever waiting, and ended (killed and reaped, with every process it
// started itself) when it is no longer wanted. The child also ends when this program dies, so no
// helper outlives the game. Where programs cannot be started (the browser, the Windows build),
// Start fails with a reason meant for the user.

#include <string>
#include <utility>
#include <vector>

namespace platform {

// Whether this build can run helper programs at all.
bool ChildProcessesAvailable();

class ChildProcess {
  public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // A child still running is stopped.
    ~ChildProcess();

    // Starts `program` with `arguments` (without the program's own name) in the folder `folder`,
    // with this program's environment and the `variables` (name, value) set, its standard input
    // empty, its standard output a pipe to this process, its error output discarded. False with
    // the reason in `error` when it could not be started.
    bool Start(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder,
               const std::vector<std::pair<std::string, std::string>>& variables, std::string& error);
    // Appends to `out` what the child has written since the last call; never waits.
    void Read(std::string& out);
    // True once the child has ended (it is reaped then); its exit status in `status`, -1 when a
    // signal ended it. Output written before the end can still be Read.
    bool Ended(int& status);
    // Kills the child and every process it started, and reaps it. Nothing happens without one.
    void Stop();

    bool Running() const { return id > 0; }
    int Id() const { return id; }

  private:
    int id = 0;     // the child's process id while it runs
    int output = -1; // the reading end of its standard output
};

} // namespace platform
