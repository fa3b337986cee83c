#pragma once

// An option that takes one of a few names ("--format json") into an enum.
// CLI11's own transformers also take the enum's number ("--format 2") and
// show the mapping in --help; this takes the names alone and shows them as
// "{json,jsonl,csv}".

#include <CLI/CLI.hpp>
#include <string>
#include <utility>
#include <vector>

namespace odds_io {

template <typename Enum>
using Choices = std::vector<std::pair<std::string, Enum>>;

template <typename Enum>
CLI::Option* AddChoiceOption(CLI::App* command, const std::string& name, Enum& target,
                             const Choices<Enum>& choices, const std::string& description) {
  std::vector<std::string> names;
  for (const auto& choice : choices) names.push_back(choice.first);
  return command
      ->add_option_function<std::string>(
          name,
          [&target, choices](const std::string& given) {
            // The transform below has already turned the name given into its
            // own spelling.
            for (const auto& [choiceName, value] : choices)
              if (choiceName == given) target = value;
          },
          description)
      ->transform(CLI::IsMember(names, CLI::ignore_case));
}

}  // namespace odds_io
