// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

// What already lies in the folders that new names go into, for the naming rule's counter to
// pass over the names other files bear there. The list asks while it names; the core answers
// from the disk, and reads each folder once until it is told to forget.
class IFolderContents {
public:
    // Whether the folder (ending in "/") holds an entry of this name, ASCII letters compared
    // without regard to case (a FAT or exFAT card would refuse the other spelling too). A
    // folder that does not exist holds nothing.
    virtual bool Holds(const std::string &folder, const std::string &name) = 0;
    // Whether the folder's entry of this name (exact bytes) is a copy of the file at source:
    // a regular file of the same size and contents, as an earlier copy run left it.
    virtual bool HoldsCopyOf(const std::string &folder, const std::string &name, const std::string &source) = 0;
    // Forgets what was read: the next question reads the folder again.
    virtual void Forget() = 0;

protected:
    ~IFolderContents() = default;
};
