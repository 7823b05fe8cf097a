"""The documents of realistic.py, by locale and kind, in the order their paragraphs stand.

Slots as in generate.py ({kind} or {kind:tag}); {addr2} is an address over two lines and
{money:tag} a sum in words followed by the same sum in figures. Everything outside a slot is
unlabelled and must stay unflagged: defined terms, headings, roles, courts, places.
"""

EN = {
    "llc": [
        "OPERATING AGREEMENT\nOF\n{company:c1}\nA Delaware Limited Liability Company",
        "THIS OPERATING AGREEMENT (this \"Agreement\") is made and entered into as of the {date:eff} (the \"Effective Date\"), by and among {company:c1}, a Delaware limited liability company (the \"Company\"), {name:p1}, an individual residing at {addr:a1} (\"{surname:p1}\"), and {name:p2}, an individual whose mailing address is {addr:a2} (together with {surname:p1}, the \"Members\" and each a \"Member\").",
        "ARTICLE I\nFORMATION; NAME; PRINCIPAL OFFICE",
        "1.1 Formation. The Company was formed as a limited liability company under the Delaware Limited Liability Company Act upon the filing of the Certificate of Formation with the Secretary of State on {date}. The rights and obligations of the Members shall be as provided in the Act, except as otherwise expressly provided herein.",
        "1.2 Principal Office; Registered Agent. The Principal Office of the Company shall be located at\n{addr2:a3}\nor at such other place as The Manager may from time to time designate. The Registered Agent of the Company for service of process is {company:ra}, whose office is at {addr:a4}.",
        "ARTICLE II\nCAPITAL CONTRIBUTIONS",
        "2.1 Initial Contributions. Concurrently with the execution of this Agreement, {surname:p1} shall contribute {money:m1} in cash, and {name:p2} shall contribute equipment and intellectual property having an agreed value of {amount}. No Member shall be required to make any additional Capital Contribution.",
        "2.2 Capital Accounts. A separate capital account shall be maintained for each Member. Distributions to {surname:p2} shall be made by wire transfer to Account No. {acct:ac2} at the bank whose ABA Routing No. is {aba:ab2}, unless {surname:p2} designates another account in writing.",
        "ARTICLE III\nMANAGEMENT",
        "3.1 The Manager. The business and affairs of the Company shall be managed by its manager (\"The Manager\"). The initial Manager shall be {name:p1}. The Manager may appoint officers, including a Chief Executive Officer and a Chief Financial Officer, who shall serve at the pleasure of the Manager.",
        "3.2 Force Majeure. No Member shall be liable for any failure to perform caused by Force Majeure, including acts of God, war, pandemic, or governmental action, provided that such Member gives prompt notice thereof.",
        "Schedule A – Members, Contributions and Percentage Interests\nMember                         Contribution        Percentage\n{name:p1}                  {amount}          {pct}\n{name:p2}                  {amount}          {pct}",
        "IN WITNESS WHEREOF, the undersigned have executed this Agreement as of the Effective Date.\n\nMEMBERS:\n\n________________________________\n{nameup:p1}\n\n________________________________\n{nameup:p2}\n\nCOMPANY:\n{company:c1}\nBy: ____________________________\nName: {name:p1}\nTitle: Manager",
    ],
    "nda": [
        "MUTUAL CONFIDENTIALITY AND NON-DISCLOSURE AGREEMENT",
        "This Mutual Confidentiality and Non-Disclosure Agreement is entered into on {date:eff} between {company:c1}, with offices at {addr:a1} (\"Disclosing Party\"), and {company:c2}, a corporation whose principal place of business is {addr:a2} (\"Receiving Party\").",
        "1. Definition of Confidential Information. \"Confidential Information\" means all non-public information disclosed by either party, whether orally or in writing, including without limitation customer lists, pricing, source code and the terms of this Agreement. Confidential Information does not include information that becomes public through no fault of the Receiving Party.",
        "2. Obligations. The Receiving Party shall hold the Confidential Information in strict confidence and shall restrict disclosure to those of its employees who need to know it. Any breach shall be reported to {name:p1}, General Counsel, by telephone at {phone:ph1} or by e-mail to {email:p1}, within {count} business days of discovery.",
        "3. Term. The obligations of this Agreement shall survive for a period of {count} months after the Effective Date, notwithstanding any earlier termination.",
        "4. Notices. Notices to the Receiving Party shall be sent to the attention of {name:p2}, Vice President, Legal, at\n{addr2:a2}\nTel. {phone:ph2} | Fax {phone}\nwith a copy (which shall not constitute notice) to its outside counsel, {name:p3}, Esq., {company:c3}, {addr:a3}.",
        "5. Governing Law. This Agreement shall be governed by the laws of the State of New York without regard to its conflicts of law principles. Limitation of Liability and Injunctive Relief shall be as set forth in Exhibit B.",
        "AGREED AND ACCEPTED:\n\n{company:c1}\n\nBy: ____________________________\nName: {nameup:p1}\nTitle: General Counsel\nDate: {date}\n\n{company:c2}\n\nBy: ____________________________\nName: {nameup:p2}\nTitle: Chief Executive Officer\nDate: {date}",
    ],
    "service": [
        "PROFESSIONAL SERVICES AGREEMENT",
        "This Professional Services Agreement (the \"Agreement\") is made effective as of {date:eff} by and between {company:c1} (\"Provider\"), and {company:c2} (\"Client\"), acting through its duly authorized representative {name:p2}.",
        "Section 1. Scope of Services. Provider shall perform the services described in each Statement of Work executed by the parties. The Provider's project lead will be {name:p1}; should {title} {surname:p1} become unavailable, Provider shall propose a replacement of comparable experience within {count} days.",
        "Section 2. Fees and Payment. Client shall pay Provider a monthly retainer of {money:fee}, payable in advance on the first business day of each month. Invoices not paid within thirty (30) days shall bear interest at the rate of {pct} per month. Payment may be made by ACH to {company:c1}, Routing Number {aba:ab1}, Account Number {acct:ac1}, or by card, Visa No. {card}.",
        "Section 3. Client Contacts. Day-to-day questions should be directed to {name:p2} at {phone:ph2} (office) or {phone} (mobile), or by e-mail to {email:p2}. Billing inquiries: {email}. The Client portal is available at {url}.",
        "Section 4. Data Security. Provider shall access Client systems only from the fixed addresses {ip} and {ip}, and shall keep access logs, each entry bearing a timestamp (for example, {ts}), for no less than one year.",
        "Section 5. Independent Contractor. Nothing in this Agreement creates a partnership, joint venture or employment relationship. Provider's Federal EIN is {ein}.",
        "IN WITNESS WHEREOF, the parties hereto have executed this Agreement by their duly authorized officers.\n\nPROVIDER: {company:c1}\nBy: _______________________\n{nameup:p1}, Managing Director\n\nCLIENT: {company:c2}\nBy: _______________________\n{nameup:p2}, Chief Operating Officer",
    ],
    "lease": [
        "RESIDENTIAL LEASE AGREEMENT",
        "THIS LEASE is made on {date:eff}, between {name:p1} (\"Landlord\"), whose address for notices is {addr:a1}, and {name:p2} and {name:p3} (jointly and severally, \"Tenant\").",
        "1. PREMISES. Landlord leases to Tenant, and Tenant leases from Landlord, the dwelling located at\n{addr2:prem}\ntogether with the appliances listed in Exhibit A (the \"Premises\").",
        "2. TERM. The term of this Lease begins on {date} and ends on {date}, unless renewed or extended pursuant to this Lease.",
        "3. RENT. Tenant agrees to pay {money:rent} per month, due on or before the first day of each month, to Landlord at the address above or by Zelle to {phone:ph1}. A late charge of {amount} shall be due for any payment received after the fifth day of the month.",
        "4. SECURITY DEPOSIT. Upon execution of this Lease, Tenant shall deposit with Landlord the sum of {amount:dep} as security for performance of Tenant's obligations. Landlord shall return the deposit, less lawful deductions, to Tenant's forwarding address within {count} days after Tenant vacates.",
        "5. VEHICLES. Tenant may park no more than two vehicles in the driveway. Vehicle 1: license plate {plateus}. Vehicle 2: plate no. {plateus}.",
        "6. OCCUPANTS. The Premises shall be occupied only by the persons named above and by their minor child. Guests staying more than fourteen days require the Landlord's written consent. {surname:p2} shall be the primary contact for maintenance requests, which shall be made to {title} {surname:p1} at {phone:ph1}.",
        "TENANT INFORMATION (for screening purposes only)\nTenant 1: {name:p2}     DOB: {dob:b2}     SSN: {ssn}\nDriver's License No.: {dl}\nCurrent Employer: {company}     Work Phone: {phone}\nTenant 2: {name:p3}     DOB: {dob}     SSN: {ssn}",
        "LANDLORD:                                      TENANT:\n\n___________________________              ___________________________\n{name:p1}                                  {name:p2}\n\n                                               ___________________________\n                                               {name:p3}",
    ],
    "intake": [
        "NEW CLIENT INTAKE QUESTIONNAIRE\nPlease print clearly. All information is kept confidential.",
        "CLIENT INFORMATION\nLast Name: {surname:p1}          Full Legal Name: {name:p1}\nDate of Birth: {dob:b1}          Social Security No.: {ssn:s1}\nHome Address: {addr:a1}\nCell Phone: {phone:ph1}          Home Phone: {phone}\nE-mail: {email:p1}\nPreferred contact method: [X] Phone  [ ] E-mail  [ ] Mail",
        "SPOUSE / PARTNER\nName: {name:p2}\nDate of Birth: {dob}\nEmployer: {company}\nWork Address: {addr2:a2}",
        "MATTER INFORMATION\nType of matter: Personal injury – motor vehicle\nDate of incident: {date}\nOpposing party: {name:p3}\nOpposing party's insurer: {company:ins}, Claim No. {ref:cl}\nPolice report number: {count}-{year}\nHow did you hear about us? Referral from {name:p4}",
        "IDENTIFICATION\nDriver's License No. {dl}    State: Ohio\nPassport No. {passport}\nClient ID: {clientid:cid}",
        "I certify that the information above is true and complete.\nSignature: ______________________   Date: {date}\nPrint name: {nameup:p1}",
    ],
    "invoice": [
        "{company:c1}\n{addr2:a1}\nPhone {phone:ph1} · {email} · {url}",
        "INVOICE\nInvoice #: {count}{year}\nInvoice Date: {date}\nDue Date: {date}\nCustomer ID: {clientid:cid}",
        "BILL TO:\n{name:p1}\n{company:c2}\n{addr2:a2}",
        "Date        Description                              Hours    Rate       Amount\n{date}  Review of lease and correspondence        {count}    {price}    {amount}\n{date}  Telephone conference with {name:p1}   1.0      {price}    {amount}\n{date}  Drafting of demand letter                 2.5      {price}    {amount}\n                                                                  Subtotal  {amount}\n                                                                  Total Due {amount:tot}",
        "PAYMENT INSTRUCTIONS\nBank: First Continental Bank\nABA/Routing: {aba:ab1}\nAccount No.: {acct:ac1}\nSWIFT: FCBKUS44\nInternational payments: IBAN {iban}\nPlease reference Invoice # on all payments. Questions? Contact {name:p3} at {phone}.",
    ],
    "demand": [
        "{company:firm}\nAttorneys at Law\n{addr2:fa}\nTel {phone:fp}  Fax {phone}",
        "{date:sent}\n\nVIA CERTIFIED MAIL, RETURN RECEIPT REQUESTED\nAND E-MAIL ({email:p2})\n\n{name:p2}\n{company:c2}\n{addr2:a2}",
        "Re: Demand for Payment\nOur Client: {name:p1}\nYour Insured: {name:p3}\nClaim No.: {ref:clm}\nPolicy No.: {ref}\nDate of Loss: {date:dol}",
        "Dear {title} {surname:p2}:",
        "This firm represents {name:p1} in connection with injuries sustained on {date:dol}, when a vehicle operated by your insured, {name:p3}, struck our client's car at the intersection of Fifth Avenue and Wabash. As you know, liability in this matter is not in dispute: the police report, a copy of which is enclosed, cites {surname:p3} for failure to yield.",
        "As a direct result of the collision, {surname:p1} was transported to Mercy General Hospital, Medical Record No. {mrn}, and has since undergone two surgeries under the care of Dr. {name:dr}. Medical expenses to date total {amount}, and lost wages total {amount}. Copies of the bills and of Dr. {surname:dr}'s report are enclosed.",
        "We hereby demand payment of {money:dem} in full settlement of all claims. If we do not receive a written response by {date}, we will file suit without further notice. A related action against your insured is already pending as Case No. {docket} in the United States District Court, and a small-claims matter is docketed as No. {statecase}.",
        "Please direct all further communications regarding this claim to the undersigned, and do not contact {surname:p1} directly.",
        "Very truly yours,\n\n{name:att}\n{name:att}, Esq.\nDirect dial: {phone}\n{email:att}\n\ncc: {name:p1} (via e-mail)",
    ],
    "medical": [
        "AUTHORIZATION FOR USE AND DISCLOSURE OF PROTECTED HEALTH INFORMATION",
        "Patient Name: {name:p1}\nDate of Birth: {dob:b1}\nMRN: {mrn:m1}\nPatient Address: {addr:a1}\nTelephone: {phone:ph1}\nMedicare Beneficiary ID: {mbi}",
        "I, {name:p1}, authorize {company:c1} (the \"Provider\") to release the following information from my medical record: discharge summaries, laboratory results, imaging reports and billing records for the period from {date} to {date}.",
        "The information may be disclosed to:\nName: {name:p2}\nOrganization: {company:c2}\nAddress: {addr2:a2}\nFax: {phone}\nPurpose of disclosure: [X] Legal proceedings  [ ] Insurance  [ ] Personal use",
        "This authorization expires on {date} or one year from the date signed, whichever comes first. I understand that I may revoke this authorization at any time by writing to the Privacy Officer at the address above, and that my treatment will not be conditioned on signing it.",
        "Signature of Patient or Legal Representative: ______________________   Date: {date}\nPrinted Name: {nameup:p1}\nIf signed by a representative, relationship to patient: ____________\nWitness: {name:w1}",
    ],
    "settlement": [
        "CONFIDENTIAL SETTLEMENT AGREEMENT AND MUTUAL RELEASE",
        "This Confidential Settlement Agreement and Mutual Release (\"Settlement Agreement\") is entered into as of {date:eff} by and between {name:p1} (\"Plaintiff\"), on the one hand, and {company:c1} and its officer {name:p2} (collectively, \"Defendants\"), on the other hand.",
        "RECITALS\nA. On {date}, Plaintiff filed a complaint against Defendants in the United States District Court for the Northern District of Illinois, captioned {nameup:p1} v. {company:c1}, Case No. {docket:dk} (the \"Lawsuit\").\nB. Defendants deny all liability. The parties now wish to resolve the Lawsuit without further litigation.",
        "1. Settlement Payment. Defendants shall pay Plaintiff the total sum of {money:set} (the \"Settlement Payment\"), by wire transfer to the client trust account of Plaintiff's counsel, {company:law}, Account No. {acct}, Routing No. {aba}, within {count} days after the Effective Date. Plaintiff shall provide a Form W-9 bearing Taxpayer Identification Number {ssn} before payment is due.",
        "2. Dismissal. Within five (5) business days after receipt of the Settlement Payment, Plaintiff shall file a stipulation of dismissal with prejudice of the Lawsuit, Case No. {docket:dk}.",
        "3. Confidentiality. The parties shall keep the terms of this Settlement Agreement confidential, except that {surname:p1} may disclose them to an immediate family member, tax adviser or attorney, each of whom shall be bound by this paragraph.",
        "4. No Admission. This Settlement Agreement is a compromise of disputed claims. Nothing herein shall be construed as an admission of liability by {company:c1} or by {title} {surname:p2}.",
        "PLAINTIFF:\n\n______________________________    Date: ____________\n{nameup:p1}\n\nDEFENDANTS:\n\n{company:c1}\nBy: ______________________________\n{nameup:p2}, President\n\nAPPROVED AS TO FORM:\n{name:att}, Counsel for Plaintiff",
    ],
}

BR = {
    "locacao": [
        "CONTRATO DE LOCAÇÃO DE IMÓVEL RESIDENCIAL",
        "Pelo presente instrumento particular de locação, de um lado, como LOCADOR, {name:p1}, brasileiro, casado, engenheiro civil, portador da Cédula de Identidade RG nº {rg:r1} SSP/SP, inscrito no CPF/MF sob o nº {cpf:f1}, residente e domiciliado na {addr:a1}; e, de outro lado, como LOCATÁRIA, {name:p2}, brasileira, solteira, analista de sistemas, portadora da carteira de identidade RG {rg:r2}, inscrita no CPF sob o nº {cpf:f2}, têm entre si justo e contratado o seguinte:",
        "CLÁUSULA PRIMEIRA – DO OBJETO\nO LOCADOR dá em locação à LOCATÁRIA o imóvel residencial situado na\n{addr2:im}\ncom as benfeitorias descritas no laudo de vistoria anexo.",
        "CLÁUSULA SEGUNDA – DO PRAZO\nO prazo da locação é de 30 (trinta) meses, com início em {date} e término em {date}, data em que a LOCATÁRIA se obriga a restituir o imóvel livre e desocupado.",
        "CLÁUSULA TERCEIRA – DO ALUGUEL\nO aluguel mensal é de {money:rent}, que a LOCATÁRIA pagará até o dia 10 (dez) de cada mês, mediante depósito no Banco do Brasil, agência {agencia}, conta corrente {conta}, de titularidade do LOCADOR, ou por PIX para a chave {cpf:f1}.",
        "CLÁUSULA QUARTA – DA GARANTIA\nEm garantia das obrigações assumidas, comparece como FIADOR {name:p3}, portador do RG nº {rg}, CPF nº {cpf}, residente na {addr}, que responde solidariamente com a LOCATÁRIA.",
        "Dados para contato – Locador: {name:p1}\nTelefone: {phone:ph1}\nE-mail: {email:p1}\nLocatário: {name:p2}\nCelular: {phone:ph2}\nE-mail: {email:p2}",
        "CLÁUSULA QUINTA – DO FORO\nFica eleito o Foro Central da Comarca de São Paulo para dirimir quaisquer dúvidas oriundas deste contrato. A Força Maior e o Caso Fortuito excluem a responsabilidade das partes.",
        "São Paulo, {date:sig}.\n\n_______________________________\n{nameup:p1}\nLOCADOR\n\n_______________________________\n{nameup:p2}\nLOCATÁRIA\n\nTestemunhas:\n1. {name:w1} – CPF {cpf}\n2. {name:w2} – CPF {cpf}",
    ],
    "servicos": [
        "CONTRATO DE PRESTAÇÃO DE SERVIÇOS DE CONSULTORIA",
        "CONTRATANTE: {company:c1}, pessoa jurídica de direito privado, inscrita no CNPJ sob o nº {cnpj:t1}, com sede na {addr:a1}, neste ato representada por sua Diretora Presidente, {name:p1}, CPF {cpf:f1}.\nCONTRATADA: {company:c2}, inscrita no CNPJ sob o nº {cnpja:t2}, com sede na {addr:a2}, representada por seu sócio administrador, {name:p2}.",
        "CLÁUSULA PRIMEIRA – DO OBJETO\nA CONTRATADA prestará à CONTRATANTE serviços de consultoria em gestão tributária, conforme proposta comercial datada de {date}, que integra o presente contrato.",
        "CLÁUSULA SEGUNDA – DO PREÇO E DA FORMA DE PAGAMENTO\nPela prestação dos serviços, a CONTRATANTE pagará à CONTRATADA o valor mensal de {money:fee}, mediante boleto bancário ou transferência para o Banco Itaú, agência {agencia}, conta {conta}. Em caso de atraso incidirá multa de 2% e juros de {pct} ao mês.",
        "CLÁUSULA TERCEIRA – DOS RESPONSÁVEIS\nO acompanhamento dos serviços caberá, pela CONTRATANTE, à Sra. {name:p3}, telefone {phone:ph3}, e-mail {email:p3}; e, pela CONTRATADA, ao Dr. {name:p4}, celular {phone}, que poderá ser substituído mediante aviso prévio. O Dr. {surname:p4} responderá pelos relatórios mensais.",
        "CLÁUSULA QUARTA – DA CONFIDENCIALIDADE E DA PROTEÇÃO DE DADOS\nAs partes obrigam-se a manter sigilo sobre as Informações Confidenciais e a tratar os dados pessoais nos termos da Lei nº 13.709/2018. O acesso aos sistemas da CONTRATANTE será feito pelo endereço {url}.",
        "CLÁUSULA QUINTA – DO PRAZO\nO presente contrato vigorará por prazo indeterminado, podendo ser rescindido por qualquer das partes mediante aviso prévio de {count} dias.",
        "E por estarem assim justas e contratadas, as partes assinam o presente em duas vias.\n\n{date:sig}\n\n_____________________________\n{company:c1}\n{nameup:p1}\n\n_____________________________\n{company:c2}\n{nameup:p2}",
    ],
    "social": [
        "INSTRUMENTO PARTICULAR DE CONSTITUIÇÃO DE SOCIEDADE LIMITADA\n{company:c1}",
        "Pelo presente instrumento particular, {name:p1}, brasileiro, casado sob o regime de comunhão parcial de bens, empresário, nascido em {dob}, portador da carteira de identidade nº {rg} e da CNH nº {cnh}, inscrito no CPF sob o nº {cpf:f1}, residente e domiciliado na {addr:a1}; e {name:p2}, brasileira, divorciada, administradora, inscrita no CPF sob o nº {cpf:f2}, título de eleitor nº {titulo}, residente na {addr:a2}, resolvem constituir uma sociedade limitada, que se regerá pelas cláusulas seguintes:",
        "CLÁUSULA PRIMEIRA – A sociedade girará sob o nome empresarial {company:c1} e terá sede na {addr:sede}.",
        "CLÁUSULA SEGUNDA – O capital social é de {money:cap}, dividido em 100.000 (cem mil) quotas, assim distribuídas:\nSócio                               Quotas        Valor\n{name:p1}                    60.000       {amount}\n{name:p2}                    40.000       {amount}",
        "CLÁUSULA TERCEIRA – A administração da sociedade caberá ao sócio {name:p1}, com os poderes e atribuições de Administrador, vedado o uso do nome empresarial em atividades estranhas ao interesse social. Na ausência do Sr. {surname:p1}, a sócia {surname:p2} exercerá a administração.",
        "{date:sig}\n\n{nameup:p1}\n\n{nameup:p2}\n\nVisto do advogado: {name:adv} – OAB/SP {count}.{count}",
    ],
    "ficha": [
        "FICHA CADASTRAL – PESSOA FÍSICA",
        "Nome completo: {name:p1}\nData de nascimento: {dob:b1}\nCPF: {cpf:f1}\nRG: {rg:r1}    Órgão emissor: SSP/SP\nCNH: {cnh}\nPIS/PASEP: {pis}\nCartão Nacional de Saúde: {cns}",
        "Endereço residencial: {addr2:a1}\nTelefone fixo: {phone}\nCelular (WhatsApp): {phone:ph1}\nE-mail: {email:p1}",
        "Dados profissionais\nEmpresa: {company:c1}\nCNPJ: {cnpj}\nCargo: Gerente de Operações\nRenda mensal: {amount}",
        "Referências pessoais\n1. {name:r1} – {phone}\n2. {name:r2} – {phone}",
        "Dados bancários para reembolso\nBanco: 237 – Bradesco    Agência: {agencia}    Conta corrente: {conta}\nChave PIX: {email:p1}",
        "Declaro que as informações acima são verdadeiras.\n{date}\nAssinatura: ________________________\n{nameup:p1}",
    ],
    "acordo": [
        "TERMO DE ACORDO EXTRAJUDICIAL",
        "Pelo presente instrumento, de um lado {name:p1}, CPF {cpf:f1}, doravante denominado CREDOR, e de outro lado {company:c1}, CNPJ {cnpj:t1}, com sede na {addr:a1}, neste ato representada por {name:p2}, doravante denominada DEVEDORA, nos autos do processo nº {cnj:pr}, em trâmite perante a 2ª Vara Cível do Foro Regional de Pinheiros, resolvem celebrar o presente acordo.",
        "1. A DEVEDORA pagará ao CREDOR a importância de {money:val}, em {count} parcelas mensais e sucessivas, vencendo-se a primeira em {date}, mediante depósito na conta corrente {conta}, agência {agencia}, do Banco Santander.",
        "2. O presente acordo abrange também o Sinistro nº {ref} e a reclamação registrada no PROCON sob o Protocolo nº {ref}.",
        "3. Cumprido integralmente o acordo, o CREDOR dará à DEVEDORA plena, geral e irrevogável quitação, requerendo a extinção do Processo nº {cnj:pr}. O Sr. {surname:p1} declara ter sido assistido por seu advogado, Dr. {name:adv}.",
        "São Paulo, {date:sig}.\n\n______________________________\n{nameup:p1}\nCREDOR\n\n______________________________\n{company:c1}\np.p. {nameup:p2}",
    ],
    "notificacao": [
        "NOTIFICAÇÃO EXTRAJUDICIAL",
        "{city}, {date:sent}\n\nÀ\n{company:c2}\nA/C Sr. {name:p2}\n{addr2:a2}",
        "Ref.: Contrato de prestação de serviços nº {count}/{year} – Cliente nº {clientid}",
        "Prezado Senhor,\n\n{name:p1}, brasileira, inscrita no CPF sob o nº {cpf:f1}, por intermédio de seu advogado que esta subscreve, vem NOTIFICÁ-LO para que, no prazo de {count} dias, efetue o pagamento do valor de {money:deb}, referente às faturas vencidas em {date} e {date}.",
        "Caso o pagamento não seja efetuado no prazo indicado, a notificante adotará as medidas judiciais cabíveis, inclusive o protesto dos títulos. Eventuais dúvidas poderão ser esclarecidas pelo telefone {phone} ou pelo e-mail {email}.",
        "Atenciosamente,\n\n{name:adv}\nOAB/RJ {count}.{count}\n{company:firm}\n{addr:fa}",
    ],
    "prontuario": [
        "TERMO DE AUTORIZAÇÃO PARA LIBERAÇÃO DE CÓPIA DE PRONTUÁRIO",
        "Eu, {name:p1}, portador(a) do RG nº {rg:r1} e do CPF nº {cpf:f1}, nascido(a) em {dob:b1}, autorizo o {company:c1} a fornecer cópia integral do meu prontuário médico, Prontuário nº {mrn:m1}, referente aos atendimentos realizados entre {date} e {date}.",
        "A cópia deverá ser entregue a {name:p2}, meu/minha procurador(a), portador(a) do RG {rg}, residente na {addr:a2}, telefone {phone}.",
        "Paciente: {name:p1}\nCartão SUS: {cns}\nMédico responsável: Dr. {name:dr}\nCRM/SP: {count}{count}",
        "{city}, {date:sig}\n\n______________________________\n{nameup:p1}",
    ],
}

PT = {
    "arrendamento": [
        "CONTRATO DE ARRENDAMENTO PARA FIM HABITACIONAL COM PRAZO CERTO",
        "Entre:\nPRIMEIRO OUTORGANTE: {name:p1}, casado, NIF {nif:f1}, portador do Cartão de Cidadão n.º {cc:cc1}, válido até {date}, residente na {addr:a1}, doravante designado por Senhorio;\ne\nSEGUNDA OUTORGANTE: {name:p2}, solteira, maior, NIF {nif:f2}, titular do Cartão de Cidadão n.º {cc:cc2}, residente na\n{addr2:a2}\ndoravante designada por Arrendatária;",
        "é celebrado o presente contrato de arrendamento, que se rege pelas cláusulas seguintes e, no omisso, pelo disposto no Novo Regime do Arrendamento Urbano:",
        "Cláusula Primeira\n(Objeto)\nO Primeiro Outorgante é dono e legítimo proprietário da fração autónoma designada pela letra \"C\", correspondente ao segundo andar esquerdo do prédio sito na {addr:imovel}, inscrito na matriz predial urbana sob o artigo {article}.",
        "Cláusula Segunda\n(Renda)\nA renda mensal é de {money:renda}, a pagar até ao dia 8 do mês anterior àquele a que respeitar, por transferência bancária para o IBAN {ibanpt}, de que é titular o Senhorio.",
        "Cláusula Terceira\n(Fiança)\nA Senhora {name:p3}, NIF {nif}, residente na {addr}, telemóvel {phone}, constitui-se fiadora e principal pagadora de todas as obrigações da Segunda Outorgante.",
        "Cláusula Quarta\n(Comunicações)\nAs comunicações entre as partes serão feitas por carta registada com aviso de receção para as moradas acima indicadas, ou por correio eletrónico para {email:p1} e {email:p2}. O Senhor {surname:p1} pode ainda ser contactado pelo telefone {phone:ph1}.",
        "Lisboa, {date:sig}\n\nO Primeiro Outorgante\n_________________________\n{nameup:p1}\n\nA Segunda Outorgante\n_________________________\n{nameup:p2}",
    ],
    "prestacao": [
        "CONTRATO DE PRESTAÇÃO DE SERVIÇOS",
        "PRIMEIRA OUTORGANTE: {company:c1}, pessoa coletiva n.º {nipc:n1}, com sede na {addr:a1}, matriculada na Conservatória do Registo Comercial de Lisboa, com o capital social de {amount}, neste ato representada pelo seu gerente, {name:p1}, com poderes para o ato.\nSEGUNDA OUTORGANTE: {company:c2}, NIPC {nipc:n2}, com sede na {addr:a2}, representada por {name:p2}, na qualidade de administradora.",
        "Cláusula 1.ª\nA Segunda Outorgante obriga-se a prestar à Primeira Outorgante serviços de contabilidade e apoio fiscal, nos termos da proposta de {date}.",
        "Cláusula 2.ª\nComo contrapartida, a Primeira Outorgante pagará o montante mensal de {money:fee}, acrescido de IVA à taxa legal em vigor, por transferência para o IBAN {ibanpt} ou para o NIB {nib}.",
        "Cláusula 3.ª\nO gestor do contrato por parte da Segunda Outorgante é o Dr. {name:p3}, telefone {phone:ph3}, e-mail {email:p3}. Na falta do Dr. {surname:p3}, as comunicações serão dirigidas à Eng.ª {name:p4}.",
        "Cláusula 4.ª\nO presente contrato entra em vigor em {date:eff} e vigora pelo prazo de um ano, renovando-se automaticamente por iguais períodos. A Força Maior exclui a responsabilidade das partes.",
        "Porto, {date:sig}\nPela Primeira Outorgante: ____________________ ({name:p1})\nPela Segunda Outorgante: ____________________ ({name:p2})",
    ],
    "pacto": [
        "PACTO SOCIAL\n{company:c1}",
        "Artigo Primeiro\nA sociedade adota a firma {company:c1} e tem a sua sede na\n{addr2:sede}",
        "Artigo Terceiro\nO capital social, integralmente subscrito e realizado em dinheiro, é de {money:cap}, e corresponde à soma de duas quotas: uma no valor nominal de {amount}, pertencente ao sócio {name:p1}, NIF {nif:f1}, NISS {niss}, e outra no valor nominal de {amount}, pertencente à sócia {name:p2}, NIF {nif:f2}.",
        "Artigo Quarto\nA gerência da sociedade, com ou sem remuneração conforme for deliberado em assembleia geral, fica a cargo de ambos os sócios, sendo necessária a assinatura de dois gerentes para obrigar a sociedade. O Senhor {surname:p1} fica desde já nomeado gerente.",
        "Aveiro, {date:sig}\n{nameup:p1}\n{nameup:p2}",
    ],
    "ficha": [
        "FICHA DE CLIENTE",
        "Nome: {name:p1}\nData de nascimento: {dob:b1}\nN.º de identificação fiscal: {nif:f1}\nCartão de Cidadão: {cc:cc1}\nN.º de Segurança Social: {niss}\nMorada: {addr2:a1}\nTelemóvel: {phone:ph1}\nTelefone: {phone}\nEmail: {email:p1}",
        "Entidade empregadora: {company:c1} (NIPC {nipc})\nIBAN para débito direto: {ibanpt}\nN.º de cliente: {clientid:cl}",
        "Pessoa a contactar em caso de urgência: {name:p2} (cônjuge), {phone}",
        "Declaro que os dados acima são verdadeiros e autorizo o seu tratamento nos termos do RGPD.\n{date}\nAssinatura: ______________________ ({name:p1})",
    ],
    "transacao": [
        "ACORDO DE TRANSAÇÃO",
        "Entre {name:p1}, NIF {nif:f1}, residente na {addr:a1}, Autor no processo n.º {procpt}, que corre termos no Juízo Local Cível de Lisboa, e {company:c1}, NIPC {nipc:n1}, Ré no mesmo processo, representada pela sua administradora {name:p2}, é celebrado o presente acordo.",
        "1. A Ré pagará ao Autor a quantia global de {money:val}, em {count} prestações mensais, iguais e sucessivas, vencendo-se a primeira em {date}, por transferência para o IBAN {ibanpt}.",
        "2. Com o pagamento integral, o Autor declara nada mais ter a receber da Ré, desistindo do pedido. A Dra. {name:adv}, mandatária do Autor, e o Sr. {surname:p1} assinam o presente acordo.",
        "Lisboa, {date:sig}\nO Autor: {nameup:p1}\nA Ré: {company:c1}, por {nameup:p2}",
    ],
    "interpelacao": [
        "{company:firm}\nSociedade de Advogados, SP, RL\n{addr2:fa}\nTel.: {phone} | {email}",
        "Exmo. Senhor\n{name:p2}\n{addr2:a2}\n\nCarta registada com aviso de receção\n{city}, {date:sent}",
        "Assunto: Interpelação para pagamento – Contrato n.º {count}/{year}, Cliente n.º {clientid}",
        "Exmo. Senhor {surname:p2},\n\nNa qualidade de mandatários de {name:p1}, NIF {nif:f1}, vimos pela presente interpelar V. Exa. para, no prazo de {count} dias, proceder ao pagamento da quantia de {money:deb}, correspondente às rendas vencidas e não pagas desde {date}.",
        "Findo aquele prazo sem que o pagamento se mostre efetuado, a nossa constituinte recorrerá aos meios judiciais ao seu dispor, sem mais aviso. O pagamento poderá ser feito para o IBAN {ibanpt}.",
        "Com os melhores cumprimentos,\n\n{name:adv}\nAdvogada, Cédula Profissional n.º {count}{count}L",
    ],
    "consentimento": [
        "DECLARAÇÃO DE CONSENTIMENTO PARA ACESSO A INFORMAÇÃO DE SAÚDE",
        "Eu, {name:p1}, titular do Cartão de Cidadão n.º {cc:cc1}, n.º de utente do SNS {count}{count}{count}, processo clínico n.º {mrn:m1}, residente na {addr:a1}, autorizo o {company:c1} a facultar a {name:p2}, meu advogado, cópia do meu processo clínico.",
        "Data de nascimento: {dob:b1}\nContacto: {phone:ph1}\nMédico assistente: Dr. {name:dr}",
        "{city}, {date:sig}\nAssinatura: ______________________\n{nameup:p1}",
    ],
}

CITIES = {"br": ["São Paulo", "Rio de Janeiro", "Belo Horizonte", "Curitiba", "Recife", "Porto Alegre"],
          "pt": ["Lisboa", "Porto", "Coimbra", "Braga", "Faro"]}

SHARED = {
    "en": [
        "Entire Agreement. This Agreement, including all Exhibits and Schedules hereto, constitutes the entire understanding of the parties with respect to its subject matter and supersedes all prior negotiations, including the term sheet dated {date}.",
        "Severability. If any provision of this Agreement is held invalid or unenforceable, the remaining provisions shall continue in full force and effect. Headings are inserted for convenience only and shall not affect interpretation; references to Section {clause} include its subsections.",
        "Counterparts; Electronic Signatures. This Agreement may be executed in counterparts, each of which shall be deemed an original. Signatures delivered by PDF or through an electronic signature service shall be deemed original signatures.",
        "Assignment. Neither party may assign this Agreement without the prior written consent of the other party, which shall not be unreasonably withheld; provided, however, that either party may assign to a successor in interest by merger. The Chief Executive Officer of the assigning party shall give notice at least {count} days in advance.",
    ],
    "br": [
        "As partes declaram que leram e compreenderam integralmente o presente instrumento, reconhecendo-o como título executivo extrajudicial, nos termos do art. {article} do Código de Processo Civil.",
        "Qualquer tolerância das partes quanto ao descumprimento das cláusulas deste contrato não constituirá novação ou renúncia de direitos. Os casos omissos serão resolvidos de comum acordo, observado o disposto no item {clause}.",
    ],
    "pt": [
        "Em tudo o que não estiver expressamente previsto no presente contrato aplicam-se as disposições do Código Civil, designadamente o artigo {article}.º. O presente contrato é feito em duplicado, ficando cada um dos outorgantes com um exemplar.",
        "Para a resolução de quaisquer litígios emergentes do presente contrato, as partes elegem o foro da comarca de Lisboa, com expressa renúncia a qualquer outro.",
    ],
}

KINDS = {"en": set(EN), "br": set(BR), "pt": set(PT)}
_BY_LOCALE = {"en": EN, "br": BR, "pt": PT}


def document(rng, locale, kind):
    city = rng.choice(CITIES.get(locale, ["Chicago"]))
    paragraphs = [p.replace("{city}", city) for p in _BY_LOCALE[locale][kind]]
    if kind not in ("intake", "invoice", "medical", "ficha", "prontuario", "consentimento"):
        extra = rng.sample(SHARED[locale], rng.randint(1, len(SHARED[locale])))
        paragraphs[-1:-1] = extra  # boilerplate goes before the signatures
    return paragraphs
