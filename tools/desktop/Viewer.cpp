/*
 * Mirrors the simulated desktop into an SDL window and feeds SDL's mouse, keyboard and text events
 * into UserInput. Open starts SDL's video with retries, then creates a window, a software renderer
 * and a streaming ARGB texture the size of the simulated screen. Run then loops: HandleEvents
 * drains the event queue, Present captures the desktop and uploads the frame only when pixels
 * changed, and the loop sleeps 40 ms. The Sdl struct keeps SDL types out of the header; Viewer
 * owns it and releases it in its destructor.
 */
#include "tools/desktop/Viewer.h"

#include <SDL.h>

#include <optional>
#include <vector>

#include "platform/Text.h"
#include "platform/window/Screenshot.h"
#include "platform/window/WindowDefs.h"

namespace qndesk {

using namespace plat;

// SDL handles, plus the last frame uploaded, which Present compares against.
struct Viewer::Sdl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::vector<uint32_t> shown;
};

namespace {

// 40 ms per pass, so at most 25 passes a second.
constexpr uint32_t kFrameMs = 40;

// Maps the keys UserInput::Key can take. F5 gives VK_F1 + 4, and 'q' gives 'Q' because virtual key
// codes use upper-case letters. Any other key yields nullopt, which HandleEvents ignores.
std::optional<UINT> VirtualKey(SDL_Keycode k) {
    switch (k) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return VK_RETURN;
        case SDLK_ESCAPE:
            return VK_ESCAPE;
        case SDLK_TAB:
            return VK_TAB;
        case SDLK_BACKSPACE:
            return VK_BACK;
        case SDLK_DELETE:
            return VK_DELETE;
        case SDLK_UP:
            return VK_UP;
        case SDLK_DOWN:
            return VK_DOWN;
        case SDLK_LEFT:
            return VK_LEFT;
        case SDLK_RIGHT:
            return VK_RIGHT;
        case SDLK_HOME:
            return VK_HOME;
        case SDLK_END:
            return VK_END;
        case SDLK_PAGEUP:
            return VK_PRIOR;
        case SDLK_PAGEDOWN:
            return VK_NEXT;
        default:
            break;
    }
    if (k >= SDLK_F1 && k <= SDLK_F12) return UINT(VK_F1 + (k - SDLK_F1));
    if (k >= SDLK_a && k <= SDLK_z) return UINT('A' + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return UINT('0' + (k - SDLK_0));
    return std::nullopt;
}

}  // namespace

Viewer::~Viewer() {
    // Open may stop partway, so each handle is checked and released in the reverse order of
    // creation.
    if (!m_sdl) return;
    if (m_sdl->texture) SDL_DestroyTexture(m_sdl->texture);
    if (m_sdl->renderer) SDL_DestroyRenderer(m_sdl->renderer);
    if (m_sdl->window) SDL_DestroyWindow(m_sdl->window);
    // SDL_Quit is left out on purpose: it unloads the X libraries it opened,
    // and the process ends right after anyway.
    delete m_sdl;
}

bool Viewer::Open(std::string& error) {
    // A display that has just come up may turn the first connection away.
    int tries = 0;
    // Up to 5 attempts with 300 ms between them, about 1.2 s of waiting in all.
    while (SDL_Init(SDL_INIT_VIDEO) != 0) {
        if (++tries == 5) {
            error = std::string("no display for the viewer: ") + SDL_GetError();
            return false;
        }
        SDL_Delay(300);
    }
    // Allocated before the steps that can fail, so the destructor frees whatever got made. Each
    // step runs only if the one before it succeeded, so a null texture reports a failure at any
    // step.
    m_sdl = new Sdl;
    m_sdl->window =
        SDL_CreateWindow("qn-desktop", 0, 0, kScreenWidth, kScreenHeight, SDL_WINDOW_SHOWN);
    if (m_sdl->window)
        m_sdl->renderer = SDL_CreateRenderer(m_sdl->window, -1, SDL_RENDERER_SOFTWARE);
    if (m_sdl->renderer)
        m_sdl->texture =
            SDL_CreateTexture(m_sdl->renderer, SDL_PIXELFORMAT_ARGB8888,
                              SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
    if (!m_sdl->texture) {
        error = std::string("the viewer's window cannot be made: ") + SDL_GetError();
        return false;
    }
    // Enables SDL_TEXTINPUT events, which carry typed and input-method text.
    SDL_StartTextInput();
    return true;
}

void Viewer::Present() {
    Bitmap shot = CaptureDesktop();
    if (shot.IsNull()) return;
    std::vector<uint32_t> argb = shot.ToArgb();
    // An unchanged frame skips the upload and the render entirely.
    if (argb == m_sdl->shown) return;
    m_sdl->shown = std::move(argb);
    // Pitch is the screen width × 4 bytes per 32-bit pixel.
    SDL_UpdateTexture(m_sdl->texture, nullptr, m_sdl->shown.data(), kScreenWidth * 4);
    SDL_RenderClear(m_sdl->renderer);
    SDL_RenderCopy(m_sdl->renderer, m_sdl->texture, nullptr, nullptr);
    SDL_RenderPresent(m_sdl->renderer);
}

// False when the window was closed.
bool Viewer::HandleEvents() {
    SDL_Event e;
    std::optional<POINT> motion;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                return false;
            case SDL_MOUSEMOTION:
                motion = POINT{e.motion.x, e.motion.y};  // only the last one counts
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT)
                    break;
                // A press or release moves the cursor itself, so motion queued before it is
                // dropped.
                motion.reset();
                POINT p{e.button.x, e.button.y};
                bool right = e.button.button == SDL_BUTTON_RIGHT;
                // Only a reported count of exactly 2 marks a double click's second press; a third
                // click is a plain press.
                if (e.type == SDL_MOUSEBUTTONDOWN)
                    m_input.Press(p, right, e.button.clicks == 2);
                else
                    m_input.Release(p, right);
                break;
            }
            case SDL_MOUSEWHEEL: {
                int x = 0, y = 0;
                SDL_GetMouseState(&x, &y);
                // Negated when SDL reports flipped scrolling, so positive always means away from
                // the user.
                const int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y
                                                                                 : e.wheel.y;
                m_input.Wheel({x, y}, notches);
                break;
            }
            case SDL_TEXTINPUT:
                m_input.Type(Utf8ToUtf16(e.text.text));
                break;
            case SDL_KEYDOWN: {
                SDL_Keymod mod = SDL_Keymod(e.key.keysym.mod);
                bool ctrl = mod & KMOD_CTRL, alt = mod & KMOD_ALT, shift = mod & KMOD_SHIFT;
                // Ctrl+V pastes the clipboard as typed text; no key message is sent for it.
                if (ctrl && !alt && e.key.keysym.sym == SDLK_v) {
                    if (char* text = SDL_GetClipboardText()) {
                        m_input.Type(Utf8ToUtf16(text));
                        SDL_free(text);
                    }
                    break;
                }
                auto vk = VirtualKey(e.key.keysym.sym);
                if (!vk) break;
                bool printable = (*vk >= 'A' && *vk <= 'Z') || (*vk >= '0' && *vk <= '9');
                // Plain characters arrive as text input; keys and combinations here.
                if (printable && !ctrl && !alt) break;
                KeyCombo combo;
                combo.vk = *vk;
                if (ctrl) combo.modifiers |= MOD_CONTROL;
                if (alt) combo.modifiers |= MOD_ALT;
                if (shift) combo.modifiers |= MOD_SHIFT;
                m_input.Key(combo);
                break;
            }
            default:
                break;
        }
    }
    // One move per batch, to the last position seen.
    if (motion) m_input.MoveTo(*motion);
    return true;
}

void Viewer::Run(const std::atomic<bool>& stop) {
    // The stop flag is checked once per frame. Closing the window ends the loop even if the flag
    // is never set.
    while (!stop.load()) {
        if (!HandleEvents()) return;
        Present();
        SDL_Delay(kFrameMs);
    }
}

}  // namespace qndesk
