object Form1: TForm
  Left = 10
  Top = 20
  Caption = 'Form '#12479#12523
  ClientHeight = 200
  ClientWidth = 300
  Color = clWhite
  Font.Name = 'Arial'
  Font.Style = [fsBold]
  object ClearPanel1: TClearPanel
    Left = 8
    Top = 8
    Width = 120
    Height = 90
    Align = alClient
    ChildGraphicsTrans = True
    object Image1: TImage
      Left = 0
      Top = 0
      Width = 4
      Height = 3
      Stretch = True
      Picture.Data = {
        07544269746D61705A000000424D5A0000000000000036000000280000000400
        0000030000000100180000000000240000000000000000000000000000000000
        00000000FF00FF00FF0000FFFFFF0000FF00FF00FF0000FFFFFF0000FF00FF00
        FF0000FFFFFF}
    end
    object ClearButton1: TClearButton
      Left = 10
      Top = 50
      Caption = 'Go'
      Style = sbsFloatBtn
    end
  end
  object Panel1: TPanel
    Left = 130
    Top = 0
    Width = 60
    Height = 60
    Caption = ''
    object Button1: TButton
      Left = 2
      Top = 2
      Width = 40
      Height = 20
      Anchors = []
      Caption = 'OK'
    end
  end
  object Timer1: TTimer
    Interval = 20
  end
end
