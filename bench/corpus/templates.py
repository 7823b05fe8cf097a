"""Clause templates for the corpus, by locale ("en", "br", "pt") and document kind.

A template is a paragraph with slots ({kind} or {kind:tag}, see generate.py). Each document
is a title, a preamble naming the parties, its kind's own clauses, a random draw of shared
clauses (identifiers, payment, notices, boilerplate with clause numbers, years and defined
terms that must stay unflagged) and a signature block.
"""

KINDS = {"llc", "nda", "lease", "service", "intake", "invoice", "settlement"}

TITLES = {
    "en": {"llc": "LIMITED LIABILITY COMPANY AGREEMENT OF {company:c1}",
           "nda": "MUTUAL NON-DISCLOSURE AGREEMENT", "lease": "RESIDENTIAL LEASE AGREEMENT",
           "service": "MASTER SERVICES AGREEMENT", "intake": "CLIENT INTAKE FORM",
           "invoice": "INVOICE", "settlement": "SETTLEMENT AGREEMENT AND GENERAL RELEASE"},
    "br": {"llc": "CONTRATO SOCIAL DE {company:c1}", "nda": "ACORDO DE CONFIDENCIALIDADE",
           "lease": "CONTRATO DE LOCAÇÃO RESIDENCIAL", "service": "CONTRATO DE PRESTAÇÃO DE SERVIÇOS",
           "intake": "FICHA CADASTRAL DO CLIENTE", "invoice": "FATURA DE SERVIÇOS",
           "settlement": "TERMO DE ACORDO E QUITAÇÃO"},
    "pt": {"llc": "PACTO SOCIAL DA SOCIEDADE {company:c1}", "nda": "ACORDO DE CONFIDENCIALIDADE",
           "lease": "CONTRATO DE ARRENDAMENTO HABITACIONAL", "service": "CONTRATO DE PRESTAÇÃO DE SERVIÇOS",
           "intake": "FICHA DE INSCRIÇÃO DE CLIENTE", "invoice": "FATURA",
           "settlement": "ACORDO DE TRANSAÇÃO"},
}

PREAMBLE = {
    "en": [
        "This Agreement (the \"Agreement\") is entered into as of {date:eff} by and between {company:c1}, a Delaware limited liability company with its principal office at {addr:a1} (the \"Company\"), and {name:p1}, an individual residing at {addr:a2} (\"Member\").",
        "THIS AGREEMENT is made on the {date:eff} between {company:c1} (EIN {ein:e1}), having its place of business at {addr:a1}, and {company:c2}, represented by {name:p2}, its Chief Executive Officer.",
        "This Agreement is made and entered into effective {date:eff} (the \"Effective Date\") by and among {name:p1} (\"Disclosing Party\") and {company:c2} (\"Recipient\"), each a \"Party\" and together the \"Parties\".",
    ],
    "br": [
        "Pelo presente instrumento particular, de um lado {company:c1}, inscrita no CNPJ sob o nº {cnpj:t1}, com sede na {addr:a1}, neste ato representada por seu sócio administrador {name:p1}, e de outro lado {name:p2}, brasileiro(a), portador(a) da cédula de identidade RG nº {rg:r2} e inscrito(a) no CPF sob o nº {cpf:f2}, residente na {addr:a2}, têm entre si justo e contratado o que segue.",
        "São partes neste contrato: CONTRATANTE: {company:c1}, CNPJ {cnpja:t1}, com sede na {addr:a1}; CONTRATADA: {company:c2}, CNPJ nº {cnpj:t2}, representada por {name:p2}, CPF {cpf:f2}.",
        "Aos {date:eff}, na cidade de São Paulo, {name:p1}, inscrito no CPF/MF sob o nº {cpf:f1}, e {company:c2}, doravante denominada simplesmente \"Empresa\", celebram o presente instrumento.",
    ],
    "pt": [
        "Entre: {company:c1}, pessoa coletiva n.º {nipc:n1}, com sede na {addr:a1}, aqui representada por {name:p1}, na qualidade de gerente, adiante designada por \"Primeira Outorgante\"; e {name:p2}, contribuinte n.º {nif:f2}, portador do Cartão de Cidadão n.º {cc:cc2}, residente na {addr:a2}, adiante designado por \"Segundo Outorgante\".",
        "Aos {date:eff}, entre {company:c1}, NIPC {nipc:n1}, e {company:c2}, NIPC {nipc:n2}, com sede na {addr:a2}, representada por {name:p2}, é celebrado o presente contrato, que se rege pelas cláusulas seguintes.",
    ],
}

OWN = {
    "en": {
        "llc": [
            "1.1 Formation. The Company was formed on {date} upon the filing of its Certificate of Formation with the Secretary of State. Its registered agent is {company} at {addr}.",
            "3.2 Capital Contributions. {name:p1} shall contribute {pair:cap} to the capital of the Company, and {name:p3} shall contribute {amount} on or before {date}.",
            "Schedule A. Members: {name:p1} – {pct}; {name:p3} – {pct}; {company:c2} – {pct}. Ownership percentages are subject to adjustment under Section {clause}.",
            "7.4 Distributions shall be paid by wire to account number {acct:ac1}, ABA routing number {aba:ab1}, or to such other account as the Manager designates in writing.",
            "Registered Agent. The Company's Registered Agent is {company} and its Principal Office is at {addr}. The Manager, {name:p3}, may change either by notice; until then {surname:p3} shall keep the records.",
        ],
        "nda": [
            "2. Confidential Information includes, without limitation, customer lists, pricing, the SKU catalogue (e.g., item {sku}) and the matters described in Matter No. {caseref:m1}.",
            "The Recipient shall notify {name:p1} at {email:e1} or by phone at {phone:ph1} within {count} days of any unauthorized disclosure.",
            "This Agreement shall remain in force until {date}, and Sections {clause} and {clause} shall survive its termination for {count} months.",
        ],
        "lease": [
            "Premises. Landlord leases to Tenant the premises located at {addr:a3} for a term beginning {date} and ending {date}. Monthly rent is {amount:rent}, due on the 1st day of each month.",
            "Vehicles. Tenant may park one vehicle, license plate {plateus}, in the assigned space. Any additional vehicle (tag no. {plateus}) requires Landlord's consent.",
            "Security Deposit. Tenant has paid a deposit of {pair:dep}, to be returned within {count} days after the lease ends, less lawful deductions.",
            "Tenant identification: Driver's License No. {dl}; Date of Birth: {dob}; Social Security No. {ssn}.",
            "Tenant: {name:p4}\nLandlord: {name:p5}\nThe Tenant, {name:p4}, shall keep the Premises in good repair; {surname:p4} shall report damage to {title} {surname:p5} within {count} days.",
        ],
        "service": [
            "Fees. Client shall pay Provider {pair:fee} per month. Late payments accrue interest at {pct} per annum. Payments may be made by card ending in the full number {card:cc1} or by ACH to routing no. {aba:ab1}, acct. {acct:ac1}.",
            "Support. Provider's support desk is reachable at {url} and at {phone}; escalations go to {name:p2} ({email:e2}).",
            "Access. Provider may connect only from IP addresses {ip} and {ip}. Logs are retained with their timestamps (e.g., {ts}).",
            "Statement of Work No. {count} dated {date} forms part of this Agreement; Customer No. {clientid:cl1} shall appear on every invoice.",
            "Key Personnel. The Provider's Chief Executive Officer, {name:p7}, will lead the engagement. {title} {surname:p7} may not be replaced without the Client's consent, and the Principal Office of the Provider remains responsible.",
        ],
        "intake": [
            "Full name: {name:p1}\nDate of birth: {dob:b1}\nSSN: {ssn:s1}\nHome address: {addr:a2}\nMobile: {phone:ph1}\nE-mail: {email:e1}",
            "Patient ID: {mrn:mr1}\nMedical Record No. {mrn:mr2}\nMedicare MBI: {mbi}\nInsurance Policy No. {caseref}",
            "Emergency contact: {name:p3}, {phone}\nEmployer: {company:c2}, {addr}\nClient ID: {clientid:cl1}",
            "Identification: Passport No. {passport}; DL# {dl}; ITIN {itin}",
            "Prior matters: Case No. {docket}; Claim No. {caseref}; referred on {date}.",
        ],
        "invoice": [
            "Invoice No. {count}-{year}\nBill to: {company:c2}\nAttn: {name:p2}\n{addr:a2}\nCustomer No.: {clientid:cl1}\nInvoice date: {date}\nDue date: {date}",
            "Description | Qty | Unit price | Total\nConsulting services | {qty} | {price} | {amount}\nTravel expenses | 1 | {price} | {amount}\nTotal due: {amount:tot}",
            "Please remit {amount:tot} to IBAN {iban} (SWIFT BOFAUS3N) or to account {acct:ac1}, routing {aba:ab1}. Questions: {email:e1}, {phone:ph1}.",
        ],
        "settlement": [
            "WHEREAS, {name:p1} filed an action against {company:c1} in the United States District Court, Case No. {docket:d1} (the \"Action\"); and WHEREAS a related claim is pending in state court as No. {statecase};",
            "Settlement Payment. Within {count} days after the Effective Date, {company:c1} shall pay {name:p1} the sum of {pair:set} in full satisfaction of all claims, by check or by wire to IBAN {iban}.",
            "Dismissal. Within five business days, the parties shall file a stipulation dismissing Civil Action No. {docket:d1} with prejudice. Insurer's Claim No. {caseref} and Policy No. {caseref} shall then be closed.",
            "The Release covers all claims arising on or before {date:eff}, including those described in the demand letter of {date}.",
            "{title} {name:p6}, the treating physician, examined {name:p1} on {date}. {title} {surname:p6} will testify only as to that examination, and {surname:p1} waives any objection.",
        ],
    },
    "br": {
        "llc": [
            "CLÁUSULA PRIMEIRA. A sociedade gira sob a denominação {company:c1} e tem sede na {addr:a1}. O capital social é de {pair:cap}, dividido em quotas de {amount} cada.",
            "Os sócios são: {name:p1}, CPF {cpf:f1}, RG {rg}, título de eleitor {titulo}, com {pct} das quotas; e {name:p3}, CPF {cpf:f3}, CNH nº {cnh}, com {pct} das quotas.",
            "A administração cabe a {name:p1}, que poderá movimentar a conta corrente nº {conta} da agência {agencia} do banco indicado, conforme item {clause}.",
        ],
        "nda": [
            "As Informações Confidenciais incluem dados de clientes, tais como nº do cliente {clientid}, prontuário nº {mrn} e o processo administrativo Protocolo {caseref}.",
            "Qualquer comunicação deverá ser enviada a {name:p1}, e-mail {email:e1}, telefone {phone:ph1}, ou a {name:p2}, celular {phone}.",
            "Este acordo vigorará por {count} meses a contar de {date:eff}, nos termos do art. {article} do Código Civil (Lei nº 10.406/2002).",
        ],
        "lease": [
            "O LOCADOR dá em locação ao LOCATÁRIO o imóvel situado na {addr:a3}, pelo prazo de {count} meses, com início em {date} e término em {date}.",
            "O aluguel mensal é de {pair:rent}, a ser pago até o dia 5 de cada mês mediante depósito na agência {agencia}, conta corrente {conta}, ou via PIX para {email}.",
            "O LOCATÁRIO declara possuir o veículo placa {platebr} e, eventualmente, o veículo de placa {platebr}, que utilizarão a vaga nº {count}.",
            "Locatário: {name:p4}\nLocador: {name:p5}\nO {title} {surname:p4} declara conhecer o imóvel; as chaves serão entregues pela {title} {surname:p5} na data da assinatura.",
            "Fiador: {name:p3}, RG {rg}, CPF {cpf}, CEP de residência {cep}, nascido em {dob}.",
        ],
        "service": [
            "A CONTRATANTE pagará à CONTRATADA o valor mensal de {pair:fee}, reajustado anualmente pelo IPCA, mediante boleto ou transferência para o IBAN {ibanbr}.",
            "O suporte será prestado pelo portal {url} e pelo telefone {phone}; o responsável técnico é {name:p2}, e-mail {email:e2}.",
            "Os acessos serão registrados a partir dos endereços IP {ip}, com data e hora (por exemplo, {ts}).",
            "O empregado alocado, {name:p3}, PIS/PASEP {pis}, matrícula {clientid}, cartão SUS (CNS) {cns}, observará as normas internas.",
            "A CONTRATADA, representada por {name:p6}, indicará um responsável técnico. Caso {surname:p6} se ausente, a Diretoria Executiva e a Gerência de Contratos designarão substituto.",
        ],
        "intake": [
            "Nome completo: {name:p1}\nData de nascimento: {dob:b1}\nCPF: {cpf:f1}\nRG: {rg:r1}\nEndereço: {addr:a2}\nCelular: {phone:ph1}\nE-mail: {email:e1}",
            "Prontuário: {mrn}\nCartão Nacional de Saúde: {cns}\nNIT: {pis}\nTítulo de eleitor: {titulo}",
            "Contato de emergência: {name:p3}, {phone}\nEmpregador: {company:c2}, CNPJ {cnpj}\nNº do cliente: {clientid:cl1}",
            "Veículo: placa {platebr}; CNH {cnh}; passaporte nº {passport}",
        ],
        "invoice": [
            "Fatura nº {count}/{year}\nTomador: {company:c2}\nCNPJ: {cnpja:t2}\nEndereço: {addr:a2}\nNº do cliente: {clientid:cl1}\nEmissão: {date}\nVencimento: {date}",
            "Descrição | Qtd. | Valor unitário | Total\nConsultoria | {qty} | {price} | {amount}\nDeslocamento | 1 | {price} | {amount}\nTotal: {amount:tot}",
            "Pagamento: Banco 341, agência {agencia}, conta {conta}; PIX {email:e1}; dúvidas pelo {phone:ph1}.",
        ],
        "settlement": [
            "{name:p1}, autor do processo nº {cnj:j1}, em trâmite perante a 3ª Vara Cível, e {company:c1}, ré, resolvem pôr fim ao litígio mediante as condições abaixo.",
            "A ré pagará ao autor {pair:set}, em {count} parcelas, a primeira em {date}, mediante depósito na conta {conta} da agência {agencia}.",
            "O acordo abrange o Sinistro nº {caseref} e o Processo nº {cnj:j1}, bem como a reclamação registrada sob Protocolo {caseref}.",
            "Cumprido o acordo, as partes dão plena, geral e irrevogável quitação, nos termos do art. {article} do Código de Processo Civil.",
        ],
    },
    "pt": {
        "llc": [
            "Artigo 1.º A sociedade adota a firma {company:c1} e tem sede na {addr:a1}.",
            "Artigo 3.º O capital social, integralmente realizado em dinheiro, é de {pair:cap}, correspondente à soma de duas quotas: uma de {amount} pertencente a {name:p1} e outra pertencente a {name:p3}.",
            "Artigo 5.º A gerência é exercida por {name:p1}, NIF {nif:f1}, NISS {niss}, que obriga a sociedade com a sua assinatura.",
        ],
        "nda": [
            "As comunicações serão enviadas para {email:e1} ou para o telefone {phone:ph1}, aos cuidados de {name:p1}.",
            "O presente acordo vigora por {count} meses a contar de {date:eff}, nos termos do artigo {article}.º do Código Civil.",
            "Consideram-se confidenciais os dados do processo n.º {caseref} e a apólice n.º {caseref}.",
        ],
        "lease": [
            "O Senhorio dá de arrendamento ao Arrendatário a fração autónoma sita na {addr:a3}, pelo prazo de {count} anos, com início em {date}.",
            "A renda mensal é de {pair:rent}, paga por transferência para o IBAN {ibanpt} ou para o NIB {nib}.",
            "O Arrendatário utilizará o lugar de estacionamento n.º {count} para a viatura de matrícula {platept}.",
            "Fiador: {name:p3}, Cartão de Cidadão {cc}, NIF {nif}, nascido em {dob}.",
            "A Primeira Outorgante é representada pela {title} {name:p6}, advogada. A {title} {surname:p6} declara ter poderes bastantes, e o Segundo Outorgante aceita a representação.",
        ],
        "service": [
            "Pelos serviços, a Cliente pagará o montante mensal de {pair:fee}, acrescido de IVA à taxa legal, por transferência para o IBAN {ibanpt}.",
            "O apoio técnico está disponível em {url} e pelo telefone {phone}; o gestor de conta é {name:p2} ({email:e2}).",
            "Os acessos são registados com os endereços IP de origem (por exemplo, {ip}) e a respetiva data e hora ({ts}).",
        ],
        "intake": [
            "Nome: {name:p1}\nData de nascimento: {dob:b1}\nNIF: {nif:f1}\nCartão de Cidadão: {cc:cc1}\nNISS: {niss}\nMorada: {addr:a2}\nTelemóvel: {phone:ph1}\nE-mail: {email:e1}",
            "Processo clínico n.º {mrn}\nN.º de cliente: {clientid:cl1}\nPassaporte n.º {passport}",
            "Contacto de emergência: {name:p3}, {phone}\nEntidade patronal: {company:c2}, NIPC {nipc}",
        ],
        "invoice": [
            "Fatura n.º FT {year}/{count}\nCliente: {company:c2}\nNIPC: {nipc:n2}\nMorada: {addr:a2}\nN.º de cliente: {clientid:cl1}\nData: {date}",
            "Descrição | Qtd. | Preço unitário | Total\nConsultoria | {qty} | {price} | {amount}\nDeslocações | 1 | {price} | {amount}\nTotal: {amount:tot}",
            "Pagamento por transferência para o IBAN {ibanpt} (NIB {nib}); questões para {email:e1} ou {phone:ph1}.",
        ],
        "settlement": [
            "{name:p1}, autor no processo n.º {caseref:j1} do Juízo Local Cível, e {company:c1}, ré, acordam pôr termo ao litígio nos termos seguintes.",
            "A ré pagará ao autor a quantia de {pair:set}, em {count} prestações, vencendo-se a primeira em {date}, por transferência para o IBAN {ibanpt}.",
            "Com o pagamento, o autor dá plena quitação, desistindo do pedido no processo n.º {caseref:j1} e do sinistro n.º {caseref}.",
        ],
    },
}

SHARED = {
    "en": [
        "Notices. All notices shall be in writing and delivered to {name:p1} at {addr:a2}, e-mail {email:e1}, with a copy to {company:c2}, Attention: {name:p2}, {addr}, telephone {phone}.",
        "Governing Law. This Agreement is governed by the laws of the State of Delaware. Any dispute shall be resolved under Section {clause} within {count} days.",
        "Entire Agreement. This Agreement, together with Exhibits A through D, constitutes the entire agreement of the Parties and supersedes all prior agreements, including the letter of intent dated {date}.",
        "Payment of {amount} is due within {count} days of invoice; amounts not paid when due bear interest at {pct} per month, compounded annually for fiscal year {year}.",
        "Any amendment must be signed by {name:p1} and by an authorized officer of {company:c1}. The power of attorney executed abroad on {esdate} remains in effect.",
        "International wires should be sent to {company:c1}, IBAN {iban}; the bank may call {intlphone} to confirm the instructions.",
        "Terms used in Article {clause} and Section {clause} have the meanings given in the Definitions. Headings are for convenience only. This Agreement may be executed in counterparts.",
        "Each Party represents that it has full power and authority to enter into this Agreement, that the individual signing on its behalf is duly authorized, and that no consent of any third party is required.",
        "The parties may communicate electronically. The Company's website is {url}; its office line is {phone:ph9}.",
        "Reimbursement of {words} shall be made no later than {date}.",
        "The Client authorizes recurring charges to the credit card number {card} (expiry 09/{count}); receipts are sent to {email}.",
        "Force Majeure. Neither Party shall be liable for delays caused by events beyond its reasonable control. The Grace Period for any payment is {count} days after the Effective Date of the notice.",
        "Capitalized terms such as \"Effective Date\", \"Confidential Information\" and \"Registered Agent\" have the meanings given in Section {clause}. The Chief Executive Officer of each Party shall receive a copy.",
        "This Agreement was negotiated on behalf of the Company by {name:p8}, represented by counsel. The Wilson Memorial Fund, the New York Stock Exchange and Santa Clara County are not parties.",
    ],
    "br": [
        "As notificações serão enviadas a {name:p1}, no endereço {addr:a2}, ou pelo e-mail {email:e1}, e a {company:c2}, aos cuidados de {name:p2}, telefone {phone}.",
        "Fica eleito o foro da Comarca de São Paulo, com renúncia a qualquer outro, por mais privilegiado que seja, observado o disposto no item {clause}.",
        "O presente contrato substitui quaisquer entendimentos anteriores, inclusive a proposta comercial de {date}, e somente poderá ser alterado por aditivo escrito.",
        "Os valores em atraso serão corrigidos pelo IGP-M e acrescidos de multa de {pct} e juros de 1% ao mês, nos termos do art. {article} do Código Civil.",
        "A procuração outorgada no exterior em {esdate} permanece válida para os fins deste instrumento.",
        "As partes declaram observar a Lei nº 13.709/2018 (LGPD) no tratamento de dados pessoais, conforme a cláusula {clause}.",
        "Pagamentos internacionais poderão ser feitos para o IBAN {iban}, mediante confirmação pelo telefone {intlphone}.",
        "O valor de {words} será pago até {date}, sem prejuízo do disposto no item {clause}.",
        "A CONTRATANTE autoriza a cobrança recorrente no cartão de crédito nº {card}, com envio do comprovante para {email}.",
        "E, por estarem assim justas e contratadas, as partes assinam o presente instrumento em 2 (duas) vias de igual teor e forma, na presença de duas testemunhas.",
        "Os serviços poderão ser prestados em São Paulo, Rio de Janeiro, Belo Horizonte ou Porto Alegre. Para os fins do Código Civil, a Força Maior e o Caso Fortuito excluem a responsabilidade das partes.",
    ],
    "pt": [
        "As comunicações entre as partes serão feitas por escrito para as moradas indicadas, nomeadamente para {name:p1}, {addr:a2}, e para {company:c2}, ao cuidado de {name:p2}, telefone {phone}.",
        "Para dirimir quaisquer litígios é competente o foro da comarca de Lisboa, com expressa renúncia a qualquer outro, conforme a cláusula {clause}.",
        "O presente contrato substitui todos os acordos anteriores, incluindo a proposta de {date}, e só pode ser alterado por escrito.",
        "Às quantias em mora acrescem juros à taxa legal de {pct}, nos termos do artigo {article}.º do Código Civil.",
        "A procuração outorgada em Espanha em {esdate} mantém-se válida para os efeitos deste contrato.",
        "Os pagamentos internacionais poderão ser feitos para o IBAN {iban}, confirmando-se as instruções pelo telefone {intlphone}.",
        "O montante de {words} será pago até {date}, sem prejuízo do disposto na cláusula {clause}.",
        "O Cliente autoriza o débito no cartão de crédito n.º {card}, sendo o recibo enviado para {email}.",
        "O presente contrato é feito em dois exemplares de igual valor, ficando um na posse de cada outorgante.",
        "Os casos de Força Maior são os previstos no Código Civil. As partes elegem o foro de Lisboa; as reuniões poderão realizar-se no Porto ou em Santa Maria da Feira.",
    ],
}

SIGNATURES = {
    "en": [
        "IN WITNESS WHEREOF, the parties have executed this Agreement as of the date first written above.\n{company:c1}\nBy: {name:p1}\nName: {name:p1}\nTitle: Manager\n\n{company:c2}\nBy: {name:p2}\nTitle: President",
        "Signed on {date:eff}.\n______________________\n{name:p1}\n______________________\n{name:p2}, Authorized Signatory",
        "AGREED AND ACCEPTED:\n{company:c1}\nBy: ______________________\nName: {nameup:p1}\nTitle: Chief Executive Officer\n\n______________________\n{nameup:p2}",
    ],
    "br": [
        "São Paulo, {date:eff}.\n______________________\n{company:c1}\n{name:p1}\n______________________\n{name:p2}\nTestemunhas: 1. {name}, CPF {cpf}  2. {name}, CPF {cpf}",
        "Rio de Janeiro, {date:eff}.\n______________________\n{nameup:p1}\nCPF {cpf:f1}\n______________________\n{nameup:p2}\nCONTRATADA",
    ],
    "pt": [
        "Lisboa, {date:eff}.\nA Primeira Outorgante: {company:c1}, {name:p1}\nO Segundo Outorgante: {name:p2}",
        "Porto, {date:eff}.\nPela Primeira Outorgante:\n______________________\n{nameup:p1}\nO Segundo Outorgante:\n______________________\n{nameup:p2}",
    ],
}


def document(rng, locale, kind):
    paragraphs = [TITLES[locale][kind]]
    if kind not in ("intake", "invoice"):
        paragraphs.append(rng.choice(PREAMBLE[locale]))
    own = list(OWN[locale][kind])
    shared = rng.sample(SHARED[locale], rng.randint(4, min(8, len(SHARED[locale]))))
    body = own + shared
    rng.shuffle(body)
    paragraphs += body
    if kind not in ("intake", "invoice"):
        paragraphs.append(rng.choice(SIGNATURES[locale]))
    return paragraphs
