import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vitest/config';

const here = (p: string) => fileURLToPath(new URL(p, import.meta.url));

// The window shell provides the bridge module; until it is in the tree the interface builds
// against a placeholder that reports the bridge as missing.
const bridge = existsSync(here('./src/bridge/index.ts'))
  ? here('./src/bridge/index.ts')
  : here('./src/bridge-pending/index.ts');

export default defineConfig({
  plugins: [react()],
  // Relative asset URLs work both from the window's own scheme and from the loopback server.
  base: './',
  resolve: { alias: { '@bridge': bridge } },
  build: { outDir: 'dist', emptyOutDir: true, sourcemap: false },
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.{ts,tsx}'],
  },
});
