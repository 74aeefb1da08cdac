// HUEMILL: reads the command line, chooses the host once, and runs the screens (or a verb).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "display/display_adapter.h"
#include "hosts/fonts.h"
#include "hosts/host_module.h"
#include "hosts/script_console.h"
#include "platform/errors.h"
#include "platform/key_script.h"
#include "platform/modules.h"
#include "shell/screens.h"
#include "verbs/verbs.h"

namespace {

using namespace huemill;

constexpr std::string_view kVersion = "HUEMILL v3.0";
// Printed to standard output for --help, and to standard error after every rejected argument.
constexpr std::string_view kUsage =
    "usage: huemill [--display=auto|window|terminal|headless] [--adapter=vga|ega|mono|cga]\n"
    "               [--keys=FILE] [--version] [--help]\n"
    "       huemill import PICTURE... [--fit | --fill | --stretch] [--dir DIR] [--gif]\n"
    "       huemill convert PICTURE... --mode KEY [OPTIONS]   (see huemill convert --help)\n"
    "\n"
    "  --display=KIND  where to show the screen: a window, the terminal, or nowhere (headless);\n"
    "                  auto (the default) takes the first that works in that order\n"
    "  --adapter=CARD  the emulated display card: vga (default), ega, mono or cga\n"
    "  --keys=FILE     take the keys from a key script (- for standard input)\n"
    "  --version       print the version\n"
    "  --help          print this text\n";

// Auto tries a window, then the terminal, then headless (see OpenHost). The other three force one
// host with no fallback.
enum class DisplayChoice { Auto, Window, Terminal, Headless };

// Defaults when no flag is given: automatic display, VGA adapter and no key script.
struct Options {
  DisplayChoice display = DisplayChoice::Auto;
  display::AdapterKind adapter = display::AdapterKind::Vga;
  std::optional<std::string> keysPath;
};

// Exit statuses besides the program's own 0 (orderly end) and 1 (display refused).
constexpr int kUsageError = 2;
// Returned when RunScreens throws ScriptEnded, whether a key script ran out or a headless run had
// no keys at all.
constexpr int kScriptEnded = 3;

// Matches only "option=value". For "--adapter=ega" with "--adapter" it gives "ega"; "--adapter"
// alone or "--adapterx=ega" give nullopt, and "--keys=" gives an empty value.
std::optional<std::string_view> ValueOf(std::string_view argument, std::string_view option) {
  if (argument.size() > option.size() && argument.substr(0, option.size()) == option &&
      argument[option.size()] == '=') {
    return argument.substr(option.size() + 1);
  }
  return std::nullopt;
}

// Returns an exit status when the program should stop at once.
std::optional<int> ParseOptions(int argc, char** argv, Options& options) {
  // Arguments act in order, so a repeated option keeps its last value. --version or --help stop
  // the loop only if no rejected argument comes before them.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--version") {
      std::cout << kVersion << '\n';
      return 0;
    }
    if (argument == "--help" || argument == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (auto value = ValueOf(argument, "--display")) {
      if (*value == "auto") {
        options.display = DisplayChoice::Auto;
      } else if (*value == "window") {
        options.display = DisplayChoice::Window;
      } else if (*value == "terminal") {
        options.display = DisplayChoice::Terminal;
      } else if (*value == "headless") {
        options.display = DisplayChoice::Headless;
      } else {
        std::cerr << "huemill: unknown display '" << *value << "'\n" << kUsage;
        return kUsageError;
      }
    } else if (auto card = ValueOf(argument, "--adapter")) {
      if (*card == "vga") {
        options.adapter = display::AdapterKind::Vga;
      } else if (*card == "ega") {
        options.adapter = display::AdapterKind::Ega;
      } else if (*card == "mono") {
        options.adapter = display::AdapterKind::Mono;
      } else if (*card == "cga") {
        options.adapter = display::AdapterKind::Cga;
      } else {
        std::cerr << "huemill: unknown adapter '" << *card << "'\n" << kUsage;
        return kUsageError;
      }
    } else if (auto keys = ValueOf(argument, "--keys")) {
      // "-" stands for standard input (see ReadScriptText). An empty value is kept and later fails
      // to open.
      options.keysPath = std::string(*keys);
    } else {
      std::cerr << "huemill: unknown argument '" << argument << "'\n" << kUsage;
      return kUsageError;
    }
  }
  return std::nullopt;
}

// Gives nullopt only when a named file cannot be opened; "-" reads all of standard input. Binary
// mode leaves the bytes unchanged.
std::optional<std::string> ReadScriptText(const std::string& path) {
  std::ostringstream text;
  if (path == "-") {
    text << std::cin.rdbuf();
    return text.str();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  text << in.rdbuf();
  return text.str();
}

// The hosts module, loaded once and kept for the whole run.
const hosts::HostModule* LoadHostModule(std::string& whyNot) {
  // Only a successful load is cached. After one, later calls return it at once and leave whyNot
  // alone; after a failure, each call tries again.
  static const hosts::HostModule* module = nullptr;
  if (module != nullptr) return module;
  using Entry = const hosts::HostModule* (*)();
  const auto entry = reinterpret_cast<Entry>(
      platform::FindModuleEntry(hosts::kHostModuleFile, hosts::kHostModuleEntry, whyNot));
  if (entry == nullptr) return nullptr;
  // The version is checked before the pointer is cached, so a mismatched module is never kept.
  if (entry()->version != hosts::kHostModuleVersion) {
    whyNot = std::string(hosts::kHostModuleFile) + " is not this program's hosts module";
    return nullptr;
  }
  module = entry();
  return module;
}

// A variable set to the empty string counts as unset.
bool Set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

std::unique_ptr<platform::Console> OpenWindowHost(const display::DisplayAdapter& adapter,
                                                  const hosts::Fonts& fonts, std::string& whyNot) {
  // Without a display to talk to there is nothing to load (and nothing for SDL to complain of).
  if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
    whyNot = "no graphical display";
    return nullptr;
  }
  const hosts::HostModule* module = LoadHostModule(whyNot);
  // When module is null, LoadHostModule has already written whyNot. Whatever openWindow returns,
  // including null, goes into the unique_ptr.
  return std::unique_ptr<platform::Console>(module ? module->openWindow(adapter, fonts, whyNot)
                                                   : nullptr);
}

std::unique_ptr<platform::Console> OpenTerminalHost(const display::DisplayAdapter& adapter,
                                                    const hosts::Fonts& fonts,
                                                    std::string& whyNot) {
  const hosts::HostModule* module = LoadHostModule(whyNot);
  return std::unique_ptr<platform::Console>(module ? module->openTerminal(adapter, fonts, whyNot)
                                                   : nullptr);
}

// The host is chosen here, once: a window where a graphical display opens, else the terminal
// when standard input and output are terminals, else headless.
std::unique_ptr<platform::Console> OpenHost(DisplayChoice choice,
                                            const display::DisplayAdapter& adapter,
                                            const hosts::Fonts& fonts) {
  // The two reasons are kept apart so that the automatic choice can report why each host was
  // passed over.
  std::string whyNoWindow, whyNoTerminal;
  switch (choice) {
    // An explicit choice never falls back. Its failure prints the reason and returns null, which
    // main turns into exit status 2.
    case DisplayChoice::Headless:
      return std::make_unique<hosts::HeadlessConsole>();
    case DisplayChoice::Window:
      if (auto window = OpenWindowHost(adapter, fonts, whyNoWindow)) return window;
      std::cerr << "huemill: cannot open a window: " << whyNoWindow << '\n';
      return nullptr;
    case DisplayChoice::Terminal:
      if (auto terminal = OpenTerminalHost(adapter, fonts, whyNoTerminal)) return terminal;
      std::cerr << "huemill: cannot use the terminal: " << whyNoTerminal << '\n';
      return nullptr;
    case DisplayChoice::Auto:
      break;
  }
  // With Auto, a missing window is reported only when the terminal or headless is used instead.
  if (auto window = OpenWindowHost(adapter, fonts, whyNoWindow)) return window;
  if (auto terminal = OpenTerminalHost(adapter, fonts, whyNoTerminal)) {
    std::cerr << "huemill: no window (" << whyNoWindow << "), using the terminal\n";
    return terminal;
  }
  std::cerr << "huemill: no window (" << whyNoWindow << ") and no terminal (" << whyNoTerminal
            << "), running headless\n";
  // Headless is the last resort and is created directly, with no failure path.
  return std::make_unique<hosts::HeadlessConsole>();
}

}  // namespace

int main(int argc, char** argv) {
  // Verbs see the whole command line first. A returned status means a verb ran, so the screens
  // never start; otherwise the same arguments are parsed as options.
  if (auto status = verbs::RunVerb(std::span<char* const>(argv, static_cast<std::size_t>(argc)))) {
    return *status;
  }
  Options options;
  if (auto status = ParseOptions(argc, argv, options)) return *status;

  // The script is read and parsed before any host opens, so a bad script exits with status 2 and
  // no window.
  std::vector<platform::ScriptStep> script;
  if (options.keysPath) {
    const auto text = ReadScriptText(*options.keysPath);
    if (!text) {
      std::cerr << "huemill: cannot read key script " << *options.keysPath << '\n';
      return kUsageError;
    }
    auto parsed = platform::ParseKeyScript(*text);
    if (!parsed.error.empty()) {
      std::cerr << "huemill: key script " << *options.keysPath << ", " << parsed.error << '\n';
      return kUsageError;
    }
    script = std::move(parsed.steps);
  }

  std::string fontProblems;
  // Font loading reports problems in a string instead of failing, and the fonts it returns are
  // used anyway.
  const hosts::Fonts fonts = hosts::LoadFonts(fontProblems);

  auto adapter = std::make_unique<display::DisplayAdapter>(options.adapter);
  adapter->SetGraphicsFont(std::span<const std::uint8_t, 2048>(fonts.graphics));

  std::unique_ptr<platform::Console> host = OpenHost(options.display, *adapter, fonts);
  if (!host) return kUsageError;
  // Font problems are printed only for a window or terminal host; headless runs stay quiet.
  if (!fontProblems.empty() && !dynamic_cast<hosts::HeadlessConsole*>(host.get())) {
    std::cerr << "huemill: " << fontProblems << '\n';
  }

  // With --keys the ScriptConsole wraps the host, and console points at it. Because host is
  // declared first, it is destroyed after the wrapper that refers to it.
  std::unique_ptr<hosts::ScriptConsole> scripted;
  platform::Console* console = host.get();
  if (options.keysPath) {
    scripted = std::make_unique<hosts::ScriptConsole>(*host, *adapter, fonts, std::move(script));
    console = scripted.get();
  }

  // The session sees only console, which is either the plain host or the script wrapper.
  shell::Session session(ui::Pc{*adapter, *console});
  try {
    return shell::RunScreens(session);
  } catch (const platform::ScriptEnded&) {
    std::cerr << (options.keysPath ? "key script ended\n"
                                   : "huemill: no keys to read (headless, without --keys)\n");
    return kScriptEnded;
  }
}
