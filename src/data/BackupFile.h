#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

struct evp_md_ctx_st;
#include <memory>
#include <optional>

struct archive;

// The backup file (docs/backups.md): a tar archive compressed with zstd,
// written and read with libarchive. Its first entry is manifest.json (what
// the file holds: schema version, date, program, each table's columns and
// row count), then each table's rows in chunks data/<table>/<n>.tsv, and
// last checksums.json with the SHA-256 of each table's rows. Nothing in it is
// a password: users' passwords are the salted hashes the database keeps.
namespace Backup {

// The kind of file, and the newest layout of it this program reads.
inline constexpr char kFormat[] = "ck-stock-backup";
inline constexpr int kFormatVersion = 1;
inline constexpr char kSuffix[] = ".ckbak";
// The table of the password hashes; the client account never reads it directly.
inline constexpr char kPasswordTable[] = "tb_user_password";

// A failure that the person reads: what went wrong, in Chinese.
class Error
{
public:
    explicit Error(QString message) : m_message(std::move(message)) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

struct Table {
    QString name;
    QStringList columns;
    // Columns written as hexadecimal digits (binary data).
    QStringList hexColumns;
    qint64 rows = 0;
};

struct Manifest {
    int formatVersion = kFormatVersion;
    int schemaVersion = 0;
    QDateTime created;
    QString program;
    QString database;
    // Whether the password hashes are in the file (the backup of an
    // administrator's session; a scheduled backup at a clerk's login has none).
    bool passwords = false;
    QList<Table> tables;

    qint64 totalRows() const;
    const Table *table(const QString &name) const;
    QByteArray toJson() const;
    // Throws Error when the text is no manifest of this program's backups.
    static Manifest fromJson(const QByteArray &json);
};

// One row as a line of the file: fields separated by tabs, NULL as \N, and
// backslash, tab, line feed and carriage return escaped with a backslash.
QByteArray encodeRow(const QList<std::optional<QByteArray>> &fields);
// Appends one field so to a line: `data` null for NULL.
void appendField(QByteArray &line, const char *data, qsizetype size);
// The reverse; throws Error when the line is not one row of `columns` fields.
QList<std::optional<QByteArray>> decodeRow(const QByteArray &line, int columns);

// The SHA-256 of a table's lines. OpenSSL's, which uses the processor's
// hashing instructions: a backup hashes hundreds of megabytes, which
// QCryptographicHash takes seconds over.
class Sha256
{
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void addData(const QByteArray &data);
    // The digest of everything added (asked once, at the end).
    QByteArray result();

private:
    evp_md_ctx_st *m_context;
};

// Writes a backup file. The file appears under its name only when finish()
// succeeds; until then it is a temporary file beside it. Readable and
// writable by its owner only.
class Writer
{
public:
    explicit Writer(const QString &path);
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    void addManifest(const Manifest &manifest);
    // The next chunk of a table's rows: encoded lines, each ending in \n.
    void addRows(const QString &table, const QByteArray &lines);
    // Writes the checksums of every table's rows and puts the file in place.
    void finish();

private:
    void addEntry(const QString &name, const QByteArray &data);
    void fail(const QString &what) const;

    QSaveFile m_file;
    archive *m_archive = nullptr;
    QHash<QString, int> m_chunks;
    // The running SHA-256 of each table's rows, in the order of the tables.
    std::map<QString, std::unique_ptr<Sha256>> m_hashes;
};

// Reads a backup file from the first entry to the last, checking as it goes.
class Reader
{
public:
    // Opens the file and reads its manifest; throws Error when the file is
    // no backup of this program or a newer one.
    explicit Reader(const QString &path);
    ~Reader();
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    const Manifest &manifest() const { return m_manifest; }
    qint64 fileSize() const { return m_size; }
    // Bytes of the file read so far (for progress).
    qint64 position() const;

    // The next chunk of rows: false after the last one, once the checksums
    // and row counts of every table were found right (Error otherwise).
    bool nextRows(QString &table, QByteArray &lines);

private:
    QByteArray readEntry();
    [[noreturn]] void damaged(const QString &detail) const;

    QString m_path;
    archive *m_archive = nullptr;
    qint64 m_size = 0;
    Manifest m_manifest;
    std::map<QString, std::unique_ptr<Sha256>> m_hashes;
    QHash<QString, qint64> m_rows;
    bool m_done = false;
};

// Reads the whole file through, checking it: the manifest when it is sound.
Manifest verify(const QString &path, const std::function<void(qint64 done, qint64 total)> &progress = {});

} // namespace Backup
