import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { I18nextProvider } from 'react-i18next';
import { createI18n } from './i18n';
import { AppShell } from './shell/AppShell';
import './styles.css';

// Texts must be ready before the first screen is drawn.
void createI18n().then((i18n) => {
  createRoot(document.getElementById('root')!).render(
    <StrictMode>
      <I18nextProvider i18n={i18n}>
        <AppShell />
      </I18nextProvider>
    </StrictMode>,
  );
});
