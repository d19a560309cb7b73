/*
 * Closes the held descriptor, if any, before keeping the new one.
 */
#include "controls/catalogview/filedescriptor.h"

#include <unistd.h>

namespace TessaryCV {

void FileDescriptor::reset(int fd)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

}  // namespace TessaryCV
