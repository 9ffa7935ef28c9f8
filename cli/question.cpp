/*
 * Registers one yes-or-no subcommand from a Question, with two required names and the server
 * option. Its callback validates both names and checks that each exists on the server, either as
 * the given type or as any type. It then calls the question's ask function and prints both names
 * with the boolean answer.
 */
#include "question.h"

#include <memory>

#include "common.h"
#include "output.h"

namespace cli {

void addQuestion(CLI::App& app, const Question& question) {
    struct Options {
        Question question;
        std::string first;
        std::string second;
        std::string server;
    };
    // The Question is copied into the shared options, so the caller's value need not outlive
    // registration.
    auto opts = std::make_shared<Options>(Options{question, {}, {}, {}});
    auto* cmd = addCommand(app, question.command, question.description);
    cmd->add_option(question.first.argument, opts->first, question.first.help)->required();
    cmd->add_option(question.second.argument, opts->second, question.second.help)->required();
    addServerOption(*cmd, opts->server);
    addQuietOption(*cmd);
    cmd->callback([opts] {
        const Question& q = opts->question;
        const std::string first = binderyName(opts->first, q.first.argument);
        const std::string second = binderyName(opts->second, q.second.argument);
        Session session;
        const std::uint32_t conn = serverHandle(opts->server);
        // Both operands are checked before ask is called, the first and then the second, so an
        // unknown name ends the command rather than giving a "no".
        for (const auto& [operand, name] : {std::pair{&q.first, &first}, std::pair{&q.second, &second}}) {
            if (operand->mustExistAs)
                session.requireObject(*name, *operand->mustExistAs, conn);
            else
                session.requireType(*name, conn);
        }
        const bool yes = q.ask(conn, first, second);
        answer(Record()
                   .add(q.first.key, q.first.label, first)
                   .add(q.second.key, q.second.label, second)
                   .add("answer", q.label, yes),
               yes);
    });
}

}  // namespace cli
