#pragma once
// Makes the shell's "open" verb for each given scheme append its argument to a file, so a test
// sees what went to the player's browser; each scheme's own command comes back afterwards (a
// scheme the machine did not have is removed again). The Wine prefix is the test layer's own.
#include <string>
#include <vector>

namespace uitest {

class OpenRecorder {
public:
    explicit OpenRecorder(std::vector<std::string> schemes);
    ~OpenRecorder();
    OpenRecorder(const OpenRecorder&) = delete;
    OpenRecorder& operator=(const OpenRecorder&) = delete;

    // Every line the launched commands wrote so far.
    std::vector<std::string> Lines() const;

private:
    struct Saved {
        std::string scheme;
        bool scheme_existed;
        bool had_command;
        std::string command;
    };
    std::vector<Saved> m_saved;
    std::string m_file;
};

}  // namespace uitest
