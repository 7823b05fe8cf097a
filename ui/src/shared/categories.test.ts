import { describe, expect, it } from 'vitest';
import { createI18n, LANGUAGE_STORAGE_KEY } from '../i18n';
import { en } from '../i18n/locales/en';
import { categoryColor, categoryColors, categoryLabel } from './categories';

describe('categories', () => {
  it('has a colour and an English label for each of the 23 categories', () => {
    expect(Object.keys(categoryColors).sort()).toEqual(Object.keys(en.pii).sort());
    expect(Object.keys(categoryColors)).toHaveLength(23);
  });

  it.each([
    // category, colour, label without translation, label in Portuguese
    ['DriversLicense', '#8B5CF6', "Driver's License", 'Carteira de Motorista'],
    ['CompanyName', '#0891B2', 'Company', 'Empresa'],
    // A CPF is filed as a national identifier, a CNPJ as a tax identifier; PIS and NISS are
    // social security numbers.
    ['SocialSecurityNumber', '#EF4444', 'SSN', 'Nº da Previdência Social'],
    ['NationalId', '#8B5CF6', 'National ID', 'Documento de Identidade (CPF, RG)'],
    ['TaxId', '#EF4444', 'Tax ID', 'Identificação Fiscal (CNPJ, NIF)'],
    ['Unheard', '#6B7280', 'pii.Unheard', 'pii.Unheard'],
    ['toString', '#6B7280', 'pii.toString', 'pii.toString'],
  ])('%s', async (category, colour, english, portuguese) => {
    localStorage.setItem(LANGUAGE_STORAGE_KEY, 'pt');
    const i18n = await createI18n();
    expect(categoryColor(category)).toBe(colour);
    expect(categoryLabel(category)).toBe(english);
    expect(categoryLabel(category, i18n.t)).toBe(portuguese);
  });
});
