// Pushing written files to the disk: the one call of the machine that the stored files make.
#pragma once

#include <cstdio>
#include <string>

namespace zintaro {

// Waits until the bytes written to `file`, flushed already, are on the disk. False when the
// system says they may not be; true also where the file system keeps nothing to push (a file
// system in memory).
bool SyncFile(std::FILE* file);

// The same for the entries of `folder`, so that a file renamed into it stays there after a
// power cut, where the system can do that; where it cannot, the rename stands all the same.
void SyncFolder(const std::string& folder);

}  // namespace zintaro
