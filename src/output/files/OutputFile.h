#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class FdDevice;
class QIODevice;

// A file of a run's output, written without a name into its folder and named only when it is
// complete. It is put in place when every write and its close have succeeded, under the first
// name of its rule at which nothing stands (a file, a folder or a link, even a dangling one):
// a name taken meanwhile (another run writing into the same folder) moves it on to the next
// name, and nothing is ever replaced or written through a link. Where the file system has no
// files without a name (FUSE, FAT, network shares), it is written under a hidden temporary name
// that is removed whenever the file is not put in place.
//
// Every file is flushed to the disk before it gets its name, so that after a power cut a name
// never stands for a file whose content was lost.
//
// A scratch file (a spool) never gets a name: it lives in the temporary folder only as long as
// its owner, whatever way the process ends.
class OutputFile {
public:
    // The name of candidate n (1, 2, …): the rule's own name first, then its variants.
    using NameRule = std::function<QString(int n)>;

    // How a finished file gets its name: linked in from no name at all, or renamed from a hidden
    // temporary name.
    enum class Naming {
        Unnamed,
        HiddenName
    };
    // Tells the way this process can use: a file without a name is linked in through
    // /proc/self/fd; without /proc (chroots, some containers) that takes a privilege ordinary users
    // lack, so files are written under a hidden name there. It is found out once, before any file
    // is written.
    static Naming systemNaming();

    explicit OutputFile(const QString &folder, Naming naming = systemNaming());
    static std::unique_ptr<OutputFile> scratch();
    ~OutputFile(); // discards a file that was not put in place
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    bool isOpen() const;
    // Gives the device the content goes to; for a scratch file also the one it is read back from.
    QIODevice &device();
    int descriptor() const { return m_fd; }

    // Flushes and checks everything written so far.
    bool flush();

    // Puts the file in place under the first free name of the rule, trying candidates from
    // `first` on. Gives the name it got, or none with error() saying why (nothing is then left).
    std::optional<QString> place(const NameRule &name, int first = 1);

    // Puts the file in place of `path` in one step: whatever file was there is replaced only now
    // that the new one is complete, and stays as it was if anything fails. A link or a folder at
    // the path is refused, never written through. False with error() saying why; nothing of the
    // new file is then left.
    bool replace(const QString &path);

    // Drops the file: nothing of it stays.
    void discard();

    // Tells why the file could not be made, written or put in place, in Chinese.
    QString error() const { return m_error; }

private:
    struct Scratch {};
    explicit OutputFile(Scratch);
    bool fail(const QString &what, int errnum);
    bool closeChecked();
    bool syncChecked();
    int linkInPlace(const QString &target);
    bool nameHidden();

    int m_fd = -1;
    std::unique_ptr<FdDevice> m_device;
    QString m_folder;
    QString m_temporaryName; // the hidden name, where unnamed files are not available
    QString m_error;
    bool m_scratch = false;
};

// Finds the first name of the rule at which nothing stands now, from candidate 1 on, and gives its
// number. Links count as taken, whether or not what they point to exists.
int firstFreeCandidate(const OutputFile::NameRule &name);
