import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';

// Each feature folder stands on its own; the shell composes them, and what two of them need
// lives below all of them, in shared/ or api/.
const FEATURES = ['review', 'history', 'overview', 'settings', 'upload'];
const FOUNDATIONS = ['shared', 'api', 'bridge', 'i18n', 'testing'];

// Relative paths are the only way across folders (no alias but @bridge), so matching the
// folder a relative import lands in is enough.
const forbidFolders = (folders, message) => [
  'error',
  { patterns: [{ regex: `^(\\.\\./)+(${folders.join('|')})(/|$)`, message }] },
];

export default tseslint.config(
  { ignores: ['dist', 'node_modules'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ['**/*.{ts,tsx}'],
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    plugins: { 'react-hooks': reactHooks },
    rules: {
      ...reactHooks.configs.recommended.rules,
    },
  },
  ...FEATURES.map((feature) => ({
    files: [`src/${feature}/**`],
    rules: {
      'no-restricted-imports': forbidFolders(
        [...FEATURES.filter((other) => other !== feature), 'shell'],
        'A feature imports no other feature nor the shell: move what both need into shared/ or api/.',
      ),
    },
  })),
  {
    files: FOUNDATIONS.map((folder) => `src/${folder}/**`),
    rules: {
      'no-restricted-imports': forbidFolders(
        [...FEATURES, 'shell'],
        'Shared code sits below every feature: it imports none of them, nor the shell.',
      ),
    },
  },
  {
    // The browser tests drive the built interface; they share nothing with its sources.
    files: ['e2e/**'],
    rules: {
      'no-restricted-imports': [
        'error',
        { patterns: [{ regex: '^\\.\\./', message: 'Browser tests import only from e2e/.' }] },
      ],
    },
  },
  {
    // The language walk compares what the page shows with the translation tables themselves:
    // they are its reference data, not code under test.
    files: ['e2e/languages.e2e.ts'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: [
            {
              regex: '^\\.\\./(?!src/i18n/locales/)',
              message: 'Browser tests import only from e2e/ (and the language walk, the tables).',
            },
          ],
        },
      ],
    },
  },
);
