// Holds the locks apt and dpkg take on files (fcntl write locks) the way
// another package manager would: holdlock FILE... locks every file, prints
// "held", and lets go of the next file in the order given for each line it
// reads, and of all at the end of its input.
#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    std::vector<int> held;
    for (int i = 1; i < argc; ++i) {
        const int file = open(argv[i], O_RDWR | O_CREAT | O_CLOEXEC, 0640);
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        if (file < 0 || fcntl(file, F_SETLK, &whole) != 0) {
            std::cerr << "holdlock: cannot lock " << argv[i] << ": " << std::strerror(errno) << '\n';
            return 1;
        }
        held.push_back(file);
    }
    std::cout << "held" << std::endl;
    std::string line;
    for (int file : held) {
        if (!std::getline(std::cin, line))
            break;
        close(file);
    }
    return 0;
}
