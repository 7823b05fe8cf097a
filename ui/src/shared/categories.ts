import type { TFunction } from 'i18next';
import { en } from '../i18n/locales/en';

export const categoryColors: Record<string, string> = {
  PersonName: '#3B82F6',
  Email: '#3B82F6',
  PhoneNumber: '#3B82F6',
  Address: '#10B981',
  DateOfBirth: '#F59E0B',
  Date: '#F59E0B',
  MonetaryAmount: '#D97706',
  SocialSecurityNumber: '#EF4444',
  NationalId: '#8B5CF6',
  PassportNumber: '#8B5CF6',
  DriversLicense: '#8B5CF6',
  BankAccount: '#EF4444',
  CreditCard: '#EF4444',
  IBAN: '#EF4444',
  TaxId: '#EF4444',
  CaseNumber: '#8B5CF6',
  CourtFileNumber: '#8B5CF6',
  ClientId: '#8B5CF6',
  IpAddress: '#10B981',
  Url: '#10B981',
  LicensePlate: '#8B5CF6',
  MedicalRecordNumber: '#EF4444',
  CompanyName: '#0891B2',
};

export const FALLBACK_CATEGORY_COLOR = '#6B7280';

export function categoryColor(category: string): string {
  return Object.hasOwn(categoryColors, category)
    ? categoryColors[category]
    : FALLBACK_CATEGORY_COLOR;
}

const englishLabels: Record<string, string> = en.pii;

// Without a translation function the English texts are used; an unknown category then shows
// its key, as a translated lookup would.
export function categoryLabel(category: string, t?: TFunction): string {
  const key = `pii.${category}`;
  if (t) return t(key);
  return Object.hasOwn(englishLabels, category) ? englishLabels[category] : key;
}
