#pragma once
// Starting the simulated instrument from a test: a fresh temporary folder with
// the tty link and the command log, the process stopped and the folder removed
// again at the end.
#include <csignal>
#include <string>
#include <sys/types.h>
#include <vector>

namespace yrk::test
{

struct SimOptions
{
    std::string model = "VXM240";
    std::vector<std::string>
        args;          // extra arguments, e.g. {"--deterministic"}, {"--fault", "silent"}
    bool gpib = false; // also serve the GPIB test double (--gpib-socket, --address)
    int address = 5;
    bool database = true; // false: no --db (the simulator's own default)
    std::string cwd = {}; // the working folder it starts in; empty: the test's
};

class SimProcess
{
public:
    // Starts JUVANO_APP_DIR "/vxmsim" with --model, --link <fresh temp dir>/tty<model>,
    // --log <temp>/sim.log and --db JUVANO_APP_DIR "/dist/vxmcommands.db" when that
    // file exists (unless opts.database is false); waits (up to 10 s) for "READY PATH"; throws
    // std::runtime_error on failure.
    explicit SimProcess(SimOptions opts = {});
    ~SimProcess(); // SIGTERM, wait, remove the temp dir
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    const std::string& Link() const { return m_link; }             // the tty path
    const std::string& GpibSocket() const { return m_gpibSocket; } // when opts.gpib
    std::vector<std::string> LoggedLines() const; // contents of --log, one entry per received line
    // The lines received after the first `from` (a count of LoggedLines taken before).
    std::vector<std::string> LoggedLines(size_t from) const;
    // Waits up to timeoutMs until the log holds a line equal to `line`; true when it came.
    bool WaitForLogged(const std::string& line, int timeoutMs = 10000) const;
    // Waits up to timeoutMs until the last line received is `line` (a program's last line, which
    // needs no answer, may not have been read when the program ends); true when it is.
    bool WaitForLastLogged(const std::string& line, int timeoutMs = 10000) const;
    void Kill(int sig);
    pid_t Pid() const { return m_pid; }
    // Ends the simulator as SIGTERM does (its link goes with it) and keeps the folder: an
    // instrument switched off, whose line hangs up.
    void End();
    // After End: the simulator started again with the same arguments on the same link and log,
    // as the instrument switched on again; throws as the constructor does.
    void StartAgain();

private:
    void Launch();

    std::vector<std::string> m_args;
    std::string m_cwd;
    std::string m_dir;
    std::string m_link;
    std::string m_log;
    std::string m_gpibSocket;
    pid_t m_pid = -1;
    int m_stdout = -1;
};

// The simulator stopped (SIGSTOP) as an instrument that no longer answers while its line stays
// up; it goes on again (SIGCONT) by Resume or when the object goes: a stopped one would not end
// at the test's SIGTERM. The constructor returns once the process is stopped, so that nothing
// sent afterwards is answered.
class StoppedSim
{
public:
    explicit StoppedSim(SimProcess& sim);
    ~StoppedSim() { Resume(); }
    StoppedSim(const StoppedSim&) = delete;
    StoppedSim& operator=(const StoppedSim&) = delete;
    void Resume()
    {
        if (m_stopped)
            m_sim.Kill(SIGCONT);
        m_stopped = false;
    }

private:
    SimProcess& m_sim;
    bool m_stopped = true;
};

// Sets JUVANO_GPIB_LIBRARY to the double and JUVANO_GPIB_SOCKETS to the given sockets
// for this process.
void UseGpibDouble(const std::vector<std::string>& sockets);

// A unique folder under $TMPDIR or /tmp, "juvano-<tag>-<pid>-XXXXXX". A test program killed on
// its time-out (its destructors never run) leaves such folders, and the controller it drove its
// shared memory: the first call of a later program removes what a program no longer running
// left (SweepEndedRuns).
std::string MakeTempDir(const std::string& tag);
void SweepEndedRuns();

// A program the test starts with this environment puts its temporary files into `folder` (made
// here), one of the test's own folders: what a killed program never removed (the toolkit's
// spill file of an archive it read) goes with the test's folder. The environment's TMPDIR, if
// it has one, is replaced.
void UseOwnTempDir(std::vector<std::string>& env, const std::string& folder);

// The lines as one text, each ending in a line end: a log shown in a failure message.
std::string JoinedLines(const std::vector<std::string>& lines);

} // namespace yrk::test
