// The floor of start-up: SDL, a window with an OpenGL ES 2.0 context, one textured quad drawn
// over the whole window and presented, then out. Prints the line the game prints with
// --exit-after-title ("title_frame_s S peak_rss_kib K").
#include <GLES2/gl2.h>
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// The steady clock never jumps with the wall clock, so the difference of two readings is a true
// duration.
double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

GLuint compile(GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
}

const char* kVertex = R"(attribute vec2 a_position;
attribute vec2 a_texCoord;
varying mediump vec2 v_texCoord;
void main() { gl_Position = vec4(a_position, 0.0, 1.0); v_texCoord = a_texCoord; })";

// GLES2 fragment shaders have no default float precision. Without the precision line the varying's
// declaration would not compile.
const char* kFragment = R"(precision mediump float;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() { gl_FragColor = texture2D(u_texture, v_texCoord); })";

}  // namespace

int main(int argc, char** argv) {
    // Taken first in main, so the printed time leaves out process creation and library loading
    // before main.
    const double start = now();
    int width = 1280, height = 720;
    // "1280x720" converts two numbers and goes on; "1280" converts one and exits with 2. Without
    // --size as first argument the defaults stand.
    if (argc > 2 && std::string_view(argv[1]) == "--size" && std::sscanf(argv[2], "%dx%d", &width, &height) != 2)
        return 2;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare_frame: %s\n", SDL_GetError());
        return 1;
    }
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "bare_frame: %s\n", SDL_GetError());
        return 1;
    }
    // Presenting must not wait for the display's refresh, which would add idle time to the
    // measurement.
    SDL_GL_SetSwapInterval(0);

    GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, kVertex));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, kFragment));
    // Attribute locations take effect at link time, so they are bound before glLinkProgram. 0 and
    // 1 match the pointers set below.
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_texCoord");
    glLinkProgram(program);
    glUseProgram(program);

    // A picture the size of the window.
    std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 4);
    // The value wraps at 256: byte 37 gives 259, stored as 3. Alpha varies from pixel to pixel
    // too, so the blend below mixes differing amounts.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter wants mipmaps, and GLES2 samples sizes such as 1280x720, not
    // powers of two, only with clamped edges. Without these settings the texture would read as
    // black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glUniform1i(glGetUniformLocation(program, "u_texture"), 0);

    // Each corner is x, y, u, v, in strip order: bottom left, bottom right, top left, top right. v
    // is 0 at the top, so the picture's first row is drawn there.
    const float quad[] = {-1, -1, 0, 1, 1, -1, 1, 1, -1, 1, 0, 0, 1, 1, 1, 0};
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    // No buffer object is bound, so GL reads straight from quad, which must live until the draw
    // call.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), quad);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), quad + 2);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    SDL_GL_SwapWindow(window);
    // Waits until the drawing is done, so the time covers the rendering and not just the queueing
    // of commands.
    glFinish();

    // VmHWM: getrusage would also count the process that started this one, up to its exec.
    long peak = -1;
    // The peak stays -1 if the file can't be opened or has no such line.
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "VmHWM:", 6) == 0) peak = std::strtol(line + 6, nullptr, 10);
        std::fclose(f);
    }
    std::printf("title_frame_s %.6f peak_rss_kib %ld\n", now() - start, peak);
    std::fflush(stdout);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
