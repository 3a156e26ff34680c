// A book to look into: mailsim started with the books a generator wrote, and
// a program folder whose settings point at it, where the account has signed
// in with quillnet signin. Made once per test program, on first use, and
// removed when it ends.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/File.h"
#include "platform/Path.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "support/Mailsim.h"
#include "support/TestFolder.h"
#include "tools/quillnet/Pty/QuillnetRunner.h"

namespace qntest {

class SignedInBook {
public:
    // `generator` writes the books into the folder given with --out;
    // `simOptions` start mailsim with them, "BOOKS" standing for that folder.
    SignedInBook(const std::string& account, const std::string& password,
                 const std::vector<std::string>& generator,
                 const std::vector<std::string>& simOptions)
        : m_account(account), m_books(false), m_program(false) {
        const std::string books = plat::Utf16ToUtf8(m_books.Path());
        std::vector<std::string> make = generator;
        make.insert(make.end(), {"--out", books});
        std::string command;
        for (const auto& word : make) command += "'" + word + "' ";
        if (std::system(command.c_str()) != 0) {
            m_error = "the books were not made: " + command;
            return;
        }
        std::vector<std::string> options;
        for (const auto& o : simOptions) {
            std::string option = o;
            for (size_t at; (at = option.find("BOOKS")) != std::string::npos;)
                option.replace(at, 5, books);
            options.push_back(option);
        }
        m_sim = std::make_unique<Mailsim>(options);
        if (!m_sim->Ok()) {
            m_error = "mailsim did not start";
            return;
        }
        const std::u16string bin = plat::Utf8ToUtf16(QN_PROGRAM_DIR);
        for (const char16_t* name : {u"login.db", u"Address.db"})
            plat::CopyFile(plat::JoinPath(bin, name), m_program.Join(name), false);
        plat::CreateDirectory(m_program.Join(u"conf"));
        const std::u16string ini = m_program.Join(u"conf/server.ini");
        const auto port = [this](const char* name) {
            return plat::Utf8ToUtf16(std::to_string(m_sim->Port(name)));
        };
        plat::WritePrivateProfileString(u"SRVSET", u"MailHost", u"127.0.0.1", ini);
        plat::WritePrivateProfileString(u"SRVSET", u"MailPort", port("http"), ini);
        plat::WritePrivateProfileString(u"SRVSET", u"SmtpHost", u"127.0.0.1", ini);
        plat::WritePrivateProfileString(u"SRVSET", u"SmtpPort", port("smtp"), ini);
        plat::WritePrivateProfileString(u"SRVSET", u"PopHost", u"localhost", ini);
        plat::WritePrivateProfileString(u"SRVSET", u"PopPort", port("pop3s"), ini);
        plat::WritePrivateProfileString(u"common", u"cafile", plat::Utf8ToUtf16(m_sim->CaFile()),
                                        m_program.Join(u"sysconfig.ini"));
        const QuillnetResult signin = RunQuillnet(
            {"--folder", Folder(), "signin", account, "--password-stdin"}, password + "\n");
        if (signin.exitCode != 0) m_error = "signin failed:\n" + signin.out + signin.err;
    }

    // Empty once the account has signed in.
    const std::string& Error() const { return m_error; }
    const std::string& Account() const { return m_account; }
    std::string Folder() const { return plat::Utf16ToUtf8(m_program.Path()); }
    std::string Books() const { return plat::Utf16ToUtf8(m_books.Path()); }
    Mailsim& Sim() { return *m_sim; }

    // quillnet --folder FOLDER with the arguments.
    QuillnetResult Run(const std::vector<std::string>& args) const {
        std::vector<std::string> all{"--folder", Folder()};
        all.insert(all.end(), args.begin(), args.end());
        return RunQuillnet(all);
    }

private:
    std::string m_account;
    TestFolder m_books;
    TestFolder m_program;
    std::unique_ptr<Mailsim> m_sim;
    std::string m_error;
};

// The books of make_export_book.py, whose texts hold everything an export and
// a JSON document must carry intact, signed in as book@quillnet.test.
inline SignedInBook& ExportBook() {
    static const std::string account = "book@quillnet.test";
    static const std::string password = "pw-1, \"x\"; 密码";
    static SignedInBook book(
        account, password,
        {"python3", std::string(QN_SOURCE_DIR) + "/tests/tools/quillnet/make_export_book.py",
         "--contacts", "60"},
        {"--account", account + "=" + password, "--shared", "BOOKS/shared.json", "--private-for",
         account + "=BOOKS/private.json"});
    return book;
}

}  // namespace qntest
