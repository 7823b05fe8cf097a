import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vitest/config';

const here = (p: string) => fileURLToPath(new URL(p, import.meta.url));

// The window shell's bridge: the one way the interface reaches the backend.
const bridge = here('./src/bridge/index.ts');

export default defineConfig({
  plugins: [react()],
  // Relative asset URLs work both from the window's own scheme and from the loopback server.
  base: './',
  // The PDF library's standard fonts include Type 1 files, which Vite does not know as assets.
  assetsInclude: ['**/*.pfb'],
  resolve: { alias: { '@bridge': bridge } },
  build: { outDir: 'dist', emptyOutDir: true, sourcemap: false },
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.{ts,tsx}'],
  },
});
